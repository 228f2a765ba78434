// The tolerance window: the green band on the bar graphs of both CCD lines that marks where an
// edge may lie for the evaluated value to stay within tolerance, and cursor 2 of each bar graph,
// which marks the target position. Drawn at the end of every bar-graph redraw, on top of the
// edge rectangles.
#pragma once

#include <cstdint>

// Colour of the band (frame and fill) and its height on the bar graph's 0..1 y-axis.
inline constexpr int TolWindowColour = 0x00FF00;
inline constexpr double TolWindowTop = 0.35;

// Draws the window into GRAPHBarMaster and GRAPHBarSlave of the main panel.
//   evalMode        Eval-Mode: 0 SLAVE, 1 MASTER, 2 WIDTH, 3 CENTER, 4 DIFF; any other value
//                   draws nothing and leaves the cursors alone
//   masterPos       MasterCursorPos (MA-PIX clamped to the line)
//   slavePos        SlaveCursorPos
//   tolUp, tolLo    TolUpPix and TolLoPix
// Also reads both teach positions, Measurement-Mode, MA-E, SL-E and VAL-PIX. In CENTER and
// DIFF mode a VAL-PIX beyond the doubled line is limited to 2 x PixelCount in the record.
void PlotTolWindow(std::uint16_t evalMode, std::uint16_t masterPos, std::uint16_t slavePos,
                   std::uint16_t tolUp, std::uint16_t tolLo);
// The same on the two bar graphs of the touch-screen panel.
void PlotTSD_TOLWindow(std::uint16_t evalMode, std::uint16_t masterPos, std::uint16_t slavePos,
                       std::uint16_t tolUp, std::uint16_t tolLo);
