// Digit-wise editing of setpoint, tolerances and measured value on TSDNUMPANEL.
#include "touch.h"

// Placeholders until the editors are built.
void DimmTSD_MVALDigits(int) {}
void DimmTSD_SETPTDigits(int) {}
void DimmTSD_TOLPLUSDigits(int) {}
void DimmTSD_TOLMINUSDigits(int) {}
