// What the fuzz targets share: a check that stops the run with a message when a property
// does not hold, and the input's bytes as views.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// Stops the run, naming the property, when it does not hold. libFuzzer keeps the input
// that did it as a crash.
#define FUZZ_CHECK(condition)                                                               \
    do {                                                                                    \
        if (!(condition)) {                                                                 \
            std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, \
                         #condition);                                                       \
            std::abort();                                                                   \
        }                                                                                   \
    } while (false)

namespace quillmoor::fuzz {

inline std::string_view BytesOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Takes the first byte off bytes (0 when there is none), for the choices a target makes.
inline unsigned char TakeByte(std::string_view& bytes) {
    if (bytes.empty()) {
        return 0;
    }
    const auto byte = static_cast<unsigned char>(bytes.front());
    bytes.remove_prefix(1);
    return byte;
}

}  // namespace quillmoor::fuzz
