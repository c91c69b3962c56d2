#include "bridge/chromium_arguments.h"

#include <algorithm>
#include <array>

namespace quillmoor::bridge {

namespace {

// Quiet defaults: nothing is fetched from the network on Chromium's own account, no
// first-run or sync machinery, no throttling of a page that nobody sees, and every new
// window the page asks for is reported (the library asks the program about each).
constexpr std::array<std::string_view, 24> kDefaults = {
    "--disable-gpu",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-default-apps",
    "--disable-extensions",
    "--disable-domain-reliability",
    "--disable-client-side-phishing-detection",
    "--disable-breakpad",
    "--no-pings",
    "--metrics-recording-only",
    "--password-store=basic",
    "--use-mock-keychain",
    "--disable-popup-blocking",
    "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows",
    "--disable-hang-monitor",
    "--disable-prompt-on-repost",
    "--disable-auto-reload",  // a failed load stays failed, and reported once
    "--mute-audio",
    "--disable-features=Translate,OptimizationHints,MediaRouter,DialMediaRouteProvider,"
    "AutofillServerCommunication,CertificateTransparencyComponentUpdater",
};

// Switches the library decides alone.
constexpr std::array<std::string_view, 7> kReserved = {
    "headless",
    "remote-debugging-pipe",
    "remote-debugging-port",
    "remote-debugging-address",
    "user-data-dir",
    "type",
    "no-startup-window",
};

// Variables that name where Chromium would keep files of its own outside the profile.
constexpr std::array<std::string_view, 5> kFolderVariables = {
    "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
};

}  // namespace

std::string_view SwitchName(std::string_view text) {
    if (text.size() < 2 || text[0] != '-') {
        return {};
    }
    text.remove_prefix(text[1] == '-' ? 2 : 1);
    return text.substr(0, text.find('='));
}

std::vector<std::string> ChromiumArguments(const std::string& profile_folder,
                                           const std::vector<std::string>& switches,
                                           bool sandboxed) {
    std::vector<std::string> arguments(kDefaults.begin(), kDefaults.end());
    for (const std::string& text : switches) {
        const std::string_view name = SwitchName(text);
        if (name.empty() ||
            std::find(kReserved.begin(), kReserved.end(), name) != kReserved.end()) {
            continue;
        }
        arguments.push_back("--" +
                            std::string(std::string_view(text).substr(text[1] == '-' ? 2 : 1)));
    }
    arguments.insert(arguments.end(), {"--headless", "--remote-debugging-pipe",
                                       "--user-data-dir=" + profile_folder});
    if (!sandboxed) {
        arguments.emplace_back("--no-sandbox");
    }
    arguments.emplace_back("about:blank");
    return arguments;
}

std::string ChromiumHome(const std::string& profile_folder) {
    return profile_folder + "/home";
}

std::vector<std::string> ChromiumEnvironment(const std::string& profile_folder,
                                             const std::vector<std::string>& inherited) {
    std::vector<std::string> environment;
    for (const std::string& entry : inherited) {
        const std::string_view name = std::string_view(entry).substr(0, entry.find('='));
        if (std::find(kFolderVariables.begin(), kFolderVariables.end(), name) ==
            kFolderVariables.end()) {
            environment.push_back(entry);
        }
    }
    environment.push_back("HOME=" + ChromiumHome(profile_folder));
    return environment;
}

}  // namespace quillmoor::bridge
