// The measurement record, its reference values and the tolerance state.
#include "measurement.h"
#include "staledisplay.h"

#include "com232.h"
#include "parameterset.h"
#include "sensoridentity.h"

#include <cmath>
#include <limits>

MeasurementRecordData MeasurementRecord;

std::int32_t Setpoint = 0;
std::int32_t UpperLimit = 0;
std::int32_t LowerLimit = 0;
std::int32_t EvalRange = 10000;
std::uint16_t TolUpPix = 0;
std::uint16_t TolLoPix = 0;

namespace {

constexpr std::int64_t Int32Lowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t Int32Highest = std::numeric_limits<std::int32_t>::max();

ToleranceInputsDimmerFn toleranceInputsDimmer = nullptr;

// ---- decoding helpers ----------------------------------------------------------------------

// A 32-bit value of a measurement response: low word first, two's complement.
std::int32_t responseLong(const std::uint16_t *words, int first) {
    const std::uint32_t bits = static_cast<std::uint32_t>(words[first]) |
                               static_cast<std::uint32_t>(words[first + 1]) << 16;
    return static_cast<std::int32_t>(bits);
}

void decodeResponse8(const std::uint16_t *w) {
    MeasurementRecordData &r = MeasurementRecord;
    r.MAPIX = w[0];
    r.SLPIX = w[1];
    r.VALPIX = w[2];
    r.VAL = responseLong(w, 3);
    r.HWTOL = w[5];
    r.MAE = w[6];
    r.SLE = w[7];
    r.MAWPIX = w[8];
    r.SLWPIX = w[9];
    // w10 and w11 carry nothing the program uses.
    ParameterSet.PARA1.TeachValuePix = w[12];
    ParameterSet.PARA2.TeachValuePix = w[13];
}

void decodeResponse18(const std::uint16_t *w) {
    MeasurementRecordData &r = MeasurementRecord;
    r.MA = responseLong(w, 0);
    r.SL = responseLong(w, 2);
    r.VAL = responseLong(w, 4);
    // w6 to w9: two values the program does not use.
    r.VALMAX = responseLong(w, 10);
    r.VALMIN = responseLong(w, 12);
}

void decodeResponse19(const std::uint16_t *w) {
    MeasurementRecordData &r = MeasurementRecord;
    r.MA = responseLong(w, 0);
    r.SL = responseLong(w, 2);
    r.VAL = responseLong(w, 4);
    r.MAE = w[6];
    r.SLE = w[7];
    r.MAPIX = w[8];
    r.SLPIX = w[9];
    r.VALPIX = w[10];
}

// ---- arithmetic helpers --------------------------------------------------------------------

std::int32_t saturateToInt32(std::int64_t value) {
    if (value < Int32Lowest) return static_cast<std::int32_t>(Int32Lowest);
    if (value > Int32Highest) return static_cast<std::int32_t>(Int32Highest);
    return static_cast<std::int32_t>(value);
}

// Truncates toward zero into [lowest, highest]; NaN gives 0. Converting a double that does not
// fit its integer type is undefined, and a wrapped tolerance would be nonsense, so clamp.
std::int64_t truncateInto(double value, std::int64_t lowest, std::int64_t highest) {
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(lowest)) return lowest;
    if (value >= static_cast<double>(highest)) return highest;
    return static_cast<std::int64_t>(value);
}

std::uint16_t pixelsFrom(double value) {
    return static_cast<std::uint16_t>(truncateInto(value, 0, 0xFFFF));
}

// Pixels covered by `um` on a line of `pixels` spanning `rangeUm`. Without a range the scale
// is unknown; 0 pixels then rather than a division by zero.
std::uint16_t umToPixels(std::uint16_t pixels, std::uint32_t um, double rangeUm) {
    if (!(rangeUm > 0.0)) return 0;
    return pixelsFrom(static_cast<double>(pixels) * static_cast<double>(um) / rangeUm);
}

// ---- tolerance limits ----------------------------------------------------------------------

// The tolerance the electronics report: HWTOL in 1/2048 of EvalRange, halved in CENTER and DIFF.
std::int64_t hardwareToleranceUm(std::uint16_t evalMode) {
    const double um = static_cast<double>(EvalRange) * MeasurementRecord.HWTOL / 2048.0;
    std::int64_t tolerance = truncateInto(um, Int32Lowest, Int32Highest);
    if (evalMode > 2) tolerance /= 2;
    return tolerance;
}

struct ChartBoundsUm {
    std::int64_t top;
    std::int64_t bottom;
};

// The history chart's unzoomed bounds in µm. Every operand fits 33 bits, so the sums are exact
// in 64 bits; the whole-mm quotients then always fit a signed 32-bit value.
ChartBoundsUm chartBoundsUm(std::uint16_t evalMode, bool relative) {
    const std::int64_t S = Setpoint;
    const std::int64_t TM = ParameterSet.PARA1.umTeachValue;
    const std::int64_t TS = ParameterSet.PARA2.umTeachValue;
    const std::int64_t RM = Sensor.Calib[SENSOR_MASTER].Range;
    const std::int64_t RS = Sensor.Calib[SENSOR_SLAVE].Range;
    switch (evalMode) {
    case 0: // SLAVE
        if (relative) return {S + 1000 + (RS - TS), S - TS};
        return {RS + 1000, 0};
    case 1: // MASTER
        if (relative) return {S + 1000 + (RM - TM), S - TM};
        return {RM + 1000, 0};
    case 2: // WIDTH
        if (relative) return {S + 1000 + TM + TS, S - ((RM - TM) + (RS - TS))};
        return {RM + 1000 + RS, 0};
    case 3: // CENTER, whatever the setpoint mode
        return {S + 1000 + TM + (RS - TS), S - ((RM - TM) + TS)};
    case 4: // DIFF
        if (relative) return {S + 1000 + TM + (RS - TS), S - ((RM - TM) + TS)};
        return {TM + (RS - TS) + 100, -100 - ((RM - TM) + TS)};
    default: {
        const std::int64_t halfRange = Sensor.Calib[SENSOR_MASTER].Range >> 1;
        if (relative) return {S + 1000 + halfRange, S - halfRange};
        return {RM + 1000, 0};
    }
    }
}

void updateChartBounds(std::uint16_t evalMode) {
    const ChartBoundsUm um = chartBoundsUm(evalMode, ParameterSet.PARA0.MeasurementMode == 1);
    // Whole mm, quotients truncated toward zero.
    ChartMax = static_cast<std::int32_t>(um.top / 1000);
    const std::int64_t bottom = um.bottom / 1000;
    ChartMin = bottom < 0 ? 0 : static_cast<std::int32_t>(bottom);
}

} // namespace

void ResetMeasurementRecord() {
    MeasurementRecord = MeasurementRecordData{};
    Setpoint = 0;
    UpperLimit = 0;
    LowerLimit = 0;
    EvalRange = 10000;
    TolUpPix = 0;
    TolLoPix = 0;
}

void DecodeMeasurement(std::uint16_t code) {
    // A good answer is being shown: the displays are live again.
    MarkLiveDisplaysFresh();
    switch (code) {
    case 8:
        decodeResponse8(FramePayload);
        break;
    case 18:
        decodeResponse18(FramePayload);
        break;
    case 19:
        decodeResponse19(FramePayload);
        break;
    default:
        break;
    }
}

std::int32_t EvalRangeFor(std::uint16_t evalMode, std::uint32_t rangeMaster,
                          std::uint32_t rangeSlave) {
    switch (evalMode) {
    case 0:
        return saturateToInt32(rangeSlave);
    case 2:
    case 3:
    case 4:
        return saturateToInt32(static_cast<std::int64_t>(rangeMaster) + rangeSlave);
    default: // MASTER and any unknown mode
        return saturateToInt32(rangeMaster);
    }
}

void ApplyEvalRange(std::uint16_t evalMode) {
    EvalRange =
        EvalRangeFor(evalMode, Sensor.Calib[SENSOR_MASTER].Range, Sensor.Calib[SENSOR_SLAVE].Range);
}

void SetToleranceInputsDimmer(ToleranceInputsDimmerFn dim) {
    toleranceInputsDimmer = dim;
}

int ToleranceFromParameters(std::uint16_t hardwareMode) {
    return hardwareMode == 0 || hardwareMode == 2;
}

void UpdateToleranceLimits(std::uint16_t evalMode) {
    const Para0Record &p = ParameterSet.PARA0;
    const int fromParameters = ToleranceFromParameters(p.HardwareMode);
    std::int64_t upper = p.umUpperTolerance;
    std::int64_t lower = p.umLowerTolerance;
    if (!fromParameters) upper = lower = hardwareToleranceUm(evalMode);

    // The stored setpoint is the signed reading of its 32 bits (a relative setpoint may be
    // negative; the parameter file keeps it that way).
    Setpoint = static_cast<std::int32_t>(p.umSetpoint);
    UpperLimit = saturateToInt32(static_cast<std::int64_t>(Setpoint) + upper);
    LowerLimit = saturateToInt32(static_cast<std::int64_t>(Setpoint) - lower);
    updateChartBounds(evalMode);

    if (toleranceInputsDimmer) toleranceInputsDimmer(fromParameters ? 0 : 1);
}

void UpdatePixelTolerances(std::uint16_t evalMode) {
    const Para0Record &p = ParameterSet.PARA0;
    const std::uint16_t pixels = Sensor.PixelCount;
    if (!ToleranceFromParameters(p.HardwareMode)) {
        TolUpPix = TolLoPix =
            pixelsFrom(static_cast<double>(pixels) * MeasurementRecord.HWTOL / 2048.0);
        return;
    }
    if (evalMode == 3 || evalMode == 4) {
        // The upper tolerance is drawn on the MASTER line, the lower on the SLAVE line, each
        // scaled by that sensor's own range.
        TolUpPix = umToPixels(pixels, p.umUpperTolerance, Sensor.Calib[SENSOR_MASTER].Range);
        TolLoPix = umToPixels(pixels, p.umLowerTolerance, Sensor.Calib[SENSOR_SLAVE].Range);
        return;
    }
    TolUpPix = umToPixels(pixels, p.umUpperTolerance, EvalRange);
    TolLoPix = umToPixels(pixels, p.umLowerTolerance, EvalRange);
}

std::int64_t UpperToleranceUm() {
    return static_cast<std::int64_t>(UpperLimit) - Setpoint;
}

std::int64_t LowerToleranceUm() {
    return static_cast<std::int64_t>(Setpoint) - LowerLimit;
}

std::int32_t ApplyDisplayedValue(std::uint16_t analogOutMode) {
    MeasurementRecordData &r = MeasurementRecord;
    if (analogOutMode == 1)
        r.VAL = r.VALMAX;
    else if (analogOutMode == 2)
        r.VAL = r.VALMIN;
    return r.VAL;
}

ToleranceState JudgeTolerance(std::int32_t value) {
    if (value > UpperLimit) return TOL_ABOVE;
    if (value < LowerLimit) return TOL_BELOW;
    return TOL_IN;
}

ToleranceState CurrentToleranceState() {
    return JudgeTolerance(MeasurementRecord.VAL);
}

int OutOfTolerance() {
    return CurrentToleranceState() != TOL_IN;
}

const char *ToleranceWords(ToleranceState state) {
    switch (state) {
    case TOL_ABOVE:
        return "> TOL+";
    case TOL_BELOW:
        return "< TOL\u2212";
    default:
        return "IN TOL";
    }
}

int ToleranceColour() {
    return OutOfTolerance() ? ColourOutOfTolerance : ColourInTolerance;
}

MeasurementSample CurrentMeasurementSample(SampleSource source, std::uint16_t code) {
    MeasurementSample s;
    s.source = source;
    s.responseCode = code;
    s.evalMode = ParameterSet.PARA0.EvalMode;
    s.record = MeasurementRecord;
    s.setpoint = Setpoint;
    s.upperLimit = UpperLimit;
    s.lowerLimit = LowerLimit;
    // A tolerance of zero is no limit the operator set: the window is then only the setpoint.
    s.hasUpperLimit = UpperLimit != Setpoint;
    s.hasLowerLimit = LowerLimit != Setpoint;
    if (s.hasUpperLimit || s.hasLowerLimit) {
        switch (JudgeTolerance(s.record.VAL)) {
        case TOL_ABOVE:
            s.verdict = Verdict::Above;
            break;
        case TOL_BELOW:
            s.verdict = Verdict::Below;
            break;
        case TOL_IN:
            s.verdict = Verdict::In;
            break;
        }
    }
    return s;
}

void FeedMeasurement(SampleSource source, std::uint16_t code) {
    FeedSample(CurrentMeasurementSample(source, code));
}
