// What the host's certificate list says of each certificate beside its names, in Polish, the
// same in every toolkit: a qualified one is marked, one that cannot sign says why.
#pragma once

#include <string>

#include "certs/signing_fitness.h"

// The title of the list's column for the remarks.
extern const char* const kRemarksColumnTitle;

// "Kwalifikowany", the reason it cannot sign ("Wygasł", …), both, or empty.
std::string certificateRemarks(const SigningFitness& fitness);
