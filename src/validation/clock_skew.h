#pragma once

// How far the clocks of this machine and of the servers it asks (time-stamping authorities,
// OCSP responders) may differ.
inline constexpr long kClockSkewSeconds = 300;
