// The part of a host name that says whose site it is: its registrable domain, the public suffix
// (by the Public Suffix List, private registries included) and the one label before it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// Where the registrable domain begins in `host` (ASCII, as an origin names it); nothing when
// the host has none: an IP address, a name of one label such as "localhost", or a name that is
// itself a public suffix.
std::optional<std::size_t> registrableDomainStart(std::string_view host);
