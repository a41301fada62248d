// The Public Suffix List's rules as the build compiled them in: one rule a line, in UTF-8.
#pragma once

extern const char kPublicSuffixRules[];
