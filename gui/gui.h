// The measurement display of both front ends: the measurement record with its limits and
// tolerance state, the bar graphs with the tolerance window, the history charts and the video
// graphs.
#pragma once

#include "bargraph.h"
#include "historychart.h"
#include "measurement.h"
#include "tolwindow.h"
#include "videograph.h"
