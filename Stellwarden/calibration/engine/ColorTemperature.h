// The correlated colour temperature of a measured colour.
#pragma once

// 0 with the correlated colour temperature of X, Y, Z in kelvin (Robertson's method on its 31 isotemperature
// lines); -1 with *cct = -1 for a colour without light or one that crosses no line.
int xyz_to_cct(const double X, const double Y, const double Z, double* cct);
