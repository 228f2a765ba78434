// The measurement record: the latest values the sensor electronics reported, the reference
// values the evaluated value is judged against, and the tolerance state every display shares.
//
// The electronics evaluate and convert to µm themselves; this unit only decodes their answers,
// derives the limits from the parameter set and the sensor's ranges, and judges.
//
#pragma once

#include "feed.h"
#include "record.h"

#include <cstdint>

// The program's one record, alive for the whole run; all zero at start.
extern MeasurementRecordData MeasurementRecord;

// ---- reference values, module-level --------------------------------------------------------
// µm unless noted. ChartMax and ChartMin (whole mm) live with the sensor identity, which also
// writes them; UpdateToleranceLimits overwrites them before every chart update.
extern std::int32_t Setpoint;   // um-Setpoint of PARA0, read as a signed value
extern std::int32_t UpperLimit; // Setpoint + upper tolerance
extern std::int32_t LowerLimit; // Setpoint - lower tolerance
// The range the evaluated value spans; set whenever the evaluation mode is applied. Start value
// 10000, what the default MASTER mode gives before a sensor has been identified.
extern std::int32_t EvalRange;
extern std::uint16_t TolUpPix; // upper tolerance in pixels, for the tolerance window
extern std::uint16_t TolLoPix; // lower tolerance in pixels

// Start values of the record and of the reference values above (not ChartMax/ChartMin).
void ResetMeasurementRecord();

// ---- decoding ------------------------------------------------------------------------------
// Moves the FramePayload of the answer to request `code` (8, 18 or 19) into the record; a
// response 8 also brings both teach positions (Teach-Value [pix] of PARA1 and PARA2). Callers
// pass the code of the request they sent. Any other code changes nothing; values are not
// checked. 32-bit values arrive low word first, two's complement.
void DecodeMeasurement(std::uint16_t code);

// ---- reference values ----------------------------------------------------------------------
// The range the evaluated value spans in `evalMode`, from the two measuring ranges. Saturates
// at the largest signed 32-bit value instead of wrapping to a negative range.
std::int32_t EvalRangeFor(std::uint16_t evalMode, std::uint32_t rangeMaster,
                          std::uint32_t rangeSlave);
// EvalRange = EvalRangeFor(evalMode, Range-Master, Range-Slave) of the identified sensors.
void ApplyEvalRange(std::uint16_t evalMode);

// The tolerance inputs of the PARA0 page are only meaningful in hardware modes 0 and 2. The
// page belongs to the shell, which installs this hook; UpdateToleranceLimits calls it with 1
// (dim) or 0 (undim) on every run. Null: nothing happens.
using ToleranceInputsDimmerFn = void (*)(int dimmed);
void SetToleranceInputsDimmer(ToleranceInputsDimmerFn dim);

// 1 when the tolerances come from the µm values of PARA0 (hardware modes 0 and 2), 0 when the
// electronics report them (HWTOL).
int ToleranceFromParameters(std::uint16_t hardwareMode);

// Recomputes Setpoint, UpperLimit, LowerLimit, ChartMax and ChartMin from the parameter set,
// the sensor ranges and HWTOL, and dims or undims the tolerance inputs. Limits saturate at the
// signed 32-bit bounds rather than wrap around (a wrapped limit would flip the judgement).
void UpdateToleranceLimits(std::uint16_t evalMode);

// Recomputes TolUpPix and TolLoPix (the bar graph does so on every redraw). A range of 0 gives
// 0 pixels (the scale is unknown); results beyond 0..65535 are clamped.
void UpdatePixelTolerances(std::uint16_t evalMode);

// UpperLimit - Setpoint and Setpoint - LowerLimit, taken in integer µm without overflow.
std::int64_t UpperToleranceUm();
std::int64_t LowerToleranceUm();

// ---- displayed value and tolerance state ---------------------------------------------------
// The value shown as the evaluated value in `analogOutMode`: VALMAX in mode 1, VALMIN in mode 2,
// VAL otherwise. Modes 1 and 2 also overwrite VAL with it, so the tolerance state judges the
// held value until the next response writes VAL again. Returns the value shown.
std::int32_t ApplyDisplayedValue(std::uint16_t analogOutMode);

enum ToleranceState { TOL_IN = 0, TOL_ABOVE = 1, TOL_BELOW = -1 };
// Judges VAL against the limits as signed values; a value equal to a limit is in tolerance.
ToleranceState JudgeTolerance(std::int32_t value);
ToleranceState CurrentToleranceState(); // JudgeTolerance(MeasurementRecord.VAL)
// 1 when VAL lies outside the limits.
int OutOfTolerance();

inline constexpr int ColourOutOfTolerance = 0xFF0000;
inline constexpr int ColourInTolerance = 0x008000;
// ColourOutOfTolerance or ColourInTolerance for the current VAL.
int ToleranceColour();
// The same in words, shown beside the value: "> TOL+", "< TOL−" or "IN TOL".
const char *ToleranceWords(ToleranceState state);
// The caption of the value displays before the words.
inline constexpr const char ValueCaption[] = "VALUE [mm]";

// mm for display: µm / 1000.0, no rounding (the display's precision rounds).
inline double UmToMm(std::int64_t um) {
    return static_cast<double>(um) / 1000.0;
}

// ---- the measurement feed ------------------------------------------------------------------
// Hands the record, as the answer to `code` has just left it and as it was drawn (held MAX/MIN
// applied, limits updated), to the consumers of the measurement feed. Call it once per answer,
// after the answer was drawn.
void FeedMeasurement(SampleSource source, std::uint16_t code);
// The sample FeedMeasurement would feed now, without feeding it.
MeasurementSample CurrentMeasurementSample(SampleSource source, std::uint16_t code);
