// The STATS page of the main panel and the statistics line of the touch screen's value view:
// the live statistics of the evaluated value (on the page also of the MASTER or SLAVE value).
//
// The figures are gathered by the consumer the start-up attaches to the measurement feed;
// the page's timer shows them once per display frame while the page or the line is in view,
// never per answer.
#pragma once

#include "livestats.h"

// The live statistics of this run (attached to the feed by the start-up).
LiveStats &ProcessStatistics();
// Shows the figures on the STATS page or the touch line, whichever is in view, when they
// changed since they were last shown (always with force 1).
void RefreshStatsDisplays(int force);
