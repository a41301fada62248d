// The browser extension the host answers to. The Chromium id follows from the public key that
// extension/manifest.json pins ("key"); a test checks that the two agree.
#pragma once

inline constexpr char kChromiumExtensionId[] = "bknhkijndcdbfllmdolacagncoppgjei";
inline constexpr char kFirefoxExtensionId[] = "ovrel-sign@extensions.ovrel";
