// The reports of ovrel-verify: a short text for people, or JSON for programs.
#pragma once

#include <string>
#include <vector>

#include "validation/signature_validator.h"

std::string textReport(const std::vector<SignatureReport>& reports);
std::string jsonReport(const std::vector<SignatureReport>& reports);
