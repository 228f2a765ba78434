// The measurement record: the latest values the sensor electronics reported.
//
// It lives below every room that draws, records or passes on measurements, so that each of
// them can take a copy of it through the measurement feed (feed.h) without knowing the others.
//
// Field names follow the recorder file's column titles without their hyphens ("MA-PIX" ->
// MAPIX, "VAL-MAX" -> VALMAX, "HW-TOL" -> HWTOL).
#pragma once

#include <cstdint>

struct MeasurementRecordData {
    std::int32_t MA = 0;      // µm, MASTER value (responses 18, 19)
    std::int32_t SL = 0;      // µm, SLAVE value (18, 19)
    std::int32_t VAL = 0;     // µm, evaluated value (8, 18, 19)
    std::int32_t VALMAX = 0;  // µm, maximum held by the electronics since their last reset (18)
    std::int32_t VALMIN = 0;  // µm, minimum held likewise (18)
    std::uint16_t MAPIX = 0;  // pixel, edge position on the MASTER line (8, 19)
    std::uint16_t SLPIX = 0;  // pixel, edge position on the SLAVE line (8, 19)
    std::uint16_t VALPIX = 0; // pixel; in CENTER and DIFF mode PixelCount is no deviation (8, 19)
    std::uint16_t MAE = 0;    // edges found on the MASTER line (8, 19)
    std::uint16_t SLE = 0;    // edges found on the SLAVE line (8, 19)
    std::uint16_t MAWPIX = 0; // pixel, first to second edge on the MASTER line (8)
    std::uint16_t SLWPIX = 0; // pixel, first to second edge on the SLAVE line (8)
    std::uint16_t HWTOL = 0;  // 1/2048 of EvalRange, tolerance reported by the electronics (8)

    bool operator==(const MeasurementRecordData &) const = default;
};
