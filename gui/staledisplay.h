// What the live displays of both front ends show comes from the last good answer. After a
// time-out or a hang-up they are greyed (values, bars, charts, lamps), so that nothing looks
// measured that was not, until the next good answer makes them live again.
#pragma once

// Greys every live display of both front ends and switches the tolerance lamps off.
void MarkLiveDisplaysStale();
// Gives them their normal look again (nothing happens when they are not marked).
void MarkLiveDisplaysFresh();
// 1 while they are marked stale.
int LiveDisplaysStale();
