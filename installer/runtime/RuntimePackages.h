#pragma once

#include <array>
#include <string_view>

// The Debian packages the installed program needs at run time: the run-time side of
// tools/packages.txt. apt brings what these depend on.
inline constexpr std::array<std::string_view, 15> kRuntimePackages = {
    "libqt6core6",          "libqt6gui6",         "libqt6widgets6",      "libqt6sql6",
    "libqt6sql6-ibase",     "libqt6printsupport6", "libqt6charts6",      "qt6-qpa-plugins",
    "qt6-translations-l10n", "libfbclient2",      "firebird3.0-server-core", "libzip4",
    "libpugixml1v5",        "libssl3",            "fonts-noto-cjk"
};
