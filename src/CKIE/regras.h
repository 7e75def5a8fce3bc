// The rules, one per state (two for RO), each its form compiled into the frame.
#pragma once

#include "forma.h"

namespace ckie::regras {

// Nine digits, one modulo-11 check digit.
extern const Regra AL, AM, CE, ES, MA, MS, PA, PB, PI, RN, SC, SE;
// Ranges, other lengths or two forms.
extern const Regra AP, GO, MT, PE, RJ, RO, RO_14, RR, RS, TO;
// Two check digits.
extern const Regra AC, BA, DF, MG, PR, SP;

}  // namespace ckie::regras
