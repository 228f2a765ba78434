// Showing the parameter set. Values that come from the sensor or a file are validated before
// they are shown; the inputs of the parameter pages are filled by the page unit.
#include "paramdisplay.h"

#include "parameterset.h"
#include "sensoridentity.h"

void ShowParameterSet() {
    ValidateParameterSet(Sensor.PixelCount);
}

void RefreshParameterDisplay() {
    ValidateParameterSet(Sensor.PixelCount);
}
