/*
 * Models the sensor electronics behind the wire. handle() dispatches a request by command word to
 * methods that read or change the RAM and EEPROM parameter frames, both sensors' flash images and
 * the hold state, then returns the encoded answer or silence. Measurements come from evaluate(),
 * which runs the seeded edge motion through each line's evaluation window and converts pixels to
 * µm with the range stored in each sensor's calibration record in flash. Time enters only through
 * wallSeconds or, when a motion step is set, through the number of samples taken.
 */
#include "sensormodel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace hxsim {

namespace {

// PARA0 word indices.
constexpr int EvalMode = 0;
constexpr int MeasurementMode = 7;
constexpr int UpperTolerance = 9;
constexpr int Setpoint = 13;
// PARA1/PARA2 word indices.
constexpr int Power = 0;
constexpr int ThresholdFix = 1;
constexpr int ThresholdAuto = 2;
constexpr int TeachPixel = 3;
constexpr int EvalBegin = 4;
constexpr int EvalEnd = 5;
constexpr int ThresholdMode = 7;
constexpr int Rs232Mode = 9;
constexpr int TeachValue = 13;
// Calibration record word indices.
constexpr int CalWord1 = 1;
constexpr int VirtualOffset = 9;
constexpr int Range = 11;

constexpr std::uint16_t KnownPixelCounts[] = {256,  512,  768,  1024, 1280, 1536, 2048,
                                              2560, 3072, 4096, 6144, 8192, 12288};

bool allZero(const DataBlock &data) {
    return std::all_of(data.begin(), data.end(), [](std::uint16_t w) { return w == 0; });
}

// Intermediate sums are saturated instead of wrapped, so an extreme setpoint or teach value pins
// the result at the int32 limit.
std::int32_t clampToInt32(long long value) {
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

std::uint16_t clampToWord(long long value) {
    return static_cast<std::uint16_t>(std::clamp<long long>(value, 0, 0xFFFF));
}

int sensorIndex(Sensor sensor) {
    return static_cast<int>(sensor);
}

// Edges of one line as the evaluation sees them inside its window.
struct LineResult {
    std::uint16_t pixel = 0;
    std::uint16_t edges = 0;
    std::uint16_t widthPixels = 0;
};

// EvalEnd 0 means the window runs to the last pixel. An edge counts only inside [begin, end].
// pixel reports the first edge, or else the second, and a width exists only when both edges are
// inside. E.g. edges 700.4 and 1300.6 in a 0 to 2048 window give pixel 700, 2 edges and width 600.
LineResult evaluateLine(const LineEdges &edges, const ParameterFrame &para, int pixels) {
    const int begin = para[EvalBegin];
    const int end = para[EvalEnd] == 0 ? pixels : para[EvalEnd];
    const auto inside = [&](double x) { return x >= begin && x <= end; };
    LineResult result;
    const bool firstIn = inside(edges.first);
    const bool secondIn = inside(edges.second);
    result.edges = static_cast<std::uint16_t>(firstIn + secondIn);
    if (firstIn)
        result.pixel = clampToWord(std::lround(edges.first));
    else if (secondIn)
        result.pixel = clampToWord(std::lround(edges.second));
    if (firstIn && secondIn)
        result.widthPixels = clampToWord(std::lround(edges.second - edges.first));
    return result;
}

} // namespace

int linePixelsOf(std::uint16_t pixelWord) {
    for (const auto known : KnownPixelCounts)
        if (pixelWord == known) return known;
    // Any pixel word not in the list is treated as 2048 pixels.
    return 2048;
}

// A video resolution of 1024 gives a 1024 full scale; every other value gives 256.
SensorModel::SensorModel(const Options &options)
    : options_(options), pixels_(linePixelsOf(options.pixelWord)),
      fullScale_(options.videoResolution == 1024 ? 1024 : 256), motion_(options.seed, pixels_),
      ram_(options.parameters), eeprom_(options.parameters) {
    // Flash starts fully erased and unwritten. The factory table, from FlashTableBase to the end,
    // and both calibration records are then stored and marked written, so writeWords refuses them
    // until their page is erased.
    for (auto &memory : flash_)
        memory.assign(FlashWords, 0xFFFF);
    for (auto &marks : written_)
        marks.assign(FlashWords, false);
    for (Sensor sensor : {Sensor::Master, Sensor::Slave}) {
        for (int k = 0; k < FlashBase + FlashWords - FlashTableBase; ++k) {
            storeFlash(sensor, FlashTableBase + k, factoryTableWord(k));
            written(sensor)[FlashTableBase - FlashBase + k] = true;
        }
    }
    for (std::size_t i = 0; i < DataWords; ++i) {
        storeFlash(Sensor::Master, MasterRecordAddress + i, options.masterCalibration[i]);
        storeFlash(Sensor::Slave, SlaveRecordAddress + i, options.slaveCalibration[i]);
        written(Sensor::Master)[MasterRecordAddress - FlashBase + i] = true;
        written(Sensor::Slave)[SlaveRecordAddress - FlashBase + i] = true;
    }
}

Reply SensorModel::handle(const Request &request, double wallSeconds) {
    Reply reply;
    reply.answered = true;
    switch (request.command) {
    case 1:
    case 3:
        // A parameter SEND changes the frame but returns the silent Reply{}, just as unknown
        // commands do.
        parameterSend(request, request.command == 1 ? Memory::Ram : Memory::Eeprom);
        return Reply{};
    case 2:
    case 4:
        return parameterGet(request, request.command == 2 ? Memory::Ram : Memory::Eeprom);
    case 5:
        reply.bytes = acknowledge(request, request.data); // an echo: the data come back
        break;
    case 6:
        reply.bytes = teach(request, wallSeconds);
        break;
    case 7:
        reply.bytes = firmwareText();
        break;
    case 8:
    case 18:
    case 19:
        applyMainPanelFrame(request.data);
        // Commands 8, 18 and 19 first adopt a non-zero data block as the main panel frame, then
        // take a sample, which commits the hold extremes and advances the motion step.
        reply.bytes = measurementAnswer(request.command, takeSample(wallSeconds));
        break;
    case 9:
        reply.bytes = videoBlock(request, wallSeconds);
        break;
    case 10:
        reply.bytes = hardwareInformation();
        break;
    case 11:
        // With the hold emptied, the next sample restarts its max and min from its own value.
        holdEmpty_ = true;
        reply.bytes = acknowledge(request);
        break;
    case 13:
    case 14:
        reply.bytes =
            saveAutoThreshold(request, request.command == 13 ? Sensor::Master : Sensor::Slave);
        break;
    case 23:
        reply.bytes = writeRecord(request);
        break;
    case 24:
        reply.bytes = readRecord(request);
        break;
    case 100:
    case 180:
        // Erase and word write build their own Reply, which can be a refusal with no answer.
        return erasePage(request, request.command == 180 ? Sensor::Master : Sensor::Slave);
    case 102:
    case 182:
        return writeWords(request, request.command == 182 ? Sensor::Master : Sensor::Slave);
    case 190:
        reply.bytes = acknowledge(request); // still at the old rate
        // The requested baud index travels in the reply for the caller to act on.
        reply.newBaudIndex = request.argument;
        break;
    default:
        return Reply{}; // dummy frame and unknown commands: silence
    }
    return reply;
}

Bytes SensorModel::triggeredSample(double wallSeconds) {
    // Uses command 19's layout without a request, for samples the external trigger produces; it
    // takes a sample but leaves the main panel frame unchanged.
    return measurementAnswer(19, takeSample(wallSeconds));
}

bool SensorModel::externalTriggerOn() const {
    // The trigger is on when the options force it, or when PARA1's RS232 mode word is 1.
    return options_.forceExternalTrigger || ram_[1][Rs232Mode] == 1;
}

ParameterFrame SensorModel::parameters(Memory memory, int frame) const {
    // Frame numbers outside 0 to 2 read as all zeros, and setParameters ignores them.
    if (frame < 0 || frame > 2) return {};
    return memory == Memory::Ram ? ram_[frame] : eeprom_[frame];
}

void SensorModel::setParameters(Memory memory, int frame, const ParameterFrame &words) {
    if (frame < 0 || frame > 2) return;
    (memory == Memory::Ram ? ram_ : eeprom_)[frame] = words;
}

std::uint16_t SensorModel::flashWord(Sensor sensor, std::uint16_t address) const {
    // Addresses outside the flash window read as erased.
    if (address < FlashBase || address >= FlashBase + FlashWords) return 0xFFFF;
    return flash(sensor)[address - FlashBase];
}

std::uint16_t SensorModel::savedAutoThreshold(Sensor sensor) const {
    return eeprom_[1 + sensorIndex(sensor)][ThresholdAuto];
}

void SensorModel::storeFlash(Sensor sensor, std::uint32_t address, std::uint16_t value) {
    if (address < FlashBase || address >= FlashBase + FlashWords) return;
    flash(sensor)[address - FlashBase] = value;
}

// An erased or absent record (CalWord1 above 65000) leaves the electronics at their factory
// range of 10 mm rather than measuring with an erased 0xFFFFFFFF.
std::uint32_t SensorModel::recordRange(Sensor sensor) const {
    const std::uint16_t base = sensor == Sensor::Master ? MasterRecordAddress : SlaveRecordAddress;
    if (flashWord(sensor, base + CalWord1) > 65000) return 10000;
    // The range is a 32-bit value stored high word first at Range and Range + 1 of the record.
    const std::uint16_t words[2] = {flashWord(sensor, base + Range),
                                    flashWord(sensor, base + Range + 1)};
    return getHighFirst(words);
}

double SensorModel::motionTime(double wallSeconds) const {
    // With a step set, the motion moves exactly one step per sample regardless of the wall clock,
    // e.g. 50 ms steps after 4 samples give t = 0.2 s.
    if (options_.motionStepMs > 0)
        return static_cast<double>(steps_) * options_.motionStepMs / 1000.0;
    return wallSeconds;
}

Measurement SensorModel::peek(double wallSeconds) const {
    // Once held_ is set, it is returned unchanged and live motion is ignored.
    if (held_) return *held_;
    Measurement m = evaluate(motionTime(wallSeconds));
    // After command 11, max and min start from the current value; otherwise they extend the
    // previous extremes. peek() only computes these, while takeSample() stores them.
    m.valueMax = holdEmpty_ ? m.value : std::max(heldMax_, m.value);
    m.valueMin = holdEmpty_ ? m.value : std::min(heldMin_, m.value);
    return m;
}

// Stores peek's extremes, clears the empty-hold flag and advances the step counter, so each sample
// moves stepped motion forward once.
Measurement SensorModel::takeSample(double wallSeconds) {
    Measurement m = peek(wallSeconds);
    heldMax_ = m.valueMax;
    heldMin_ = m.valueMin;
    holdEmpty_ = false;
    ++steps_;
    return m;
}

// The evaluated value by Eval-Mode. MA and SL are the edge positions in µm over each sensor's
// range; the relative setpoint mode (Measurement-Mode 1) measures from the teach values and
// shifts by the setpoint, CENTER and DIFF always measure from the teach values.
Measurement SensorModel::evaluate(double t) const {
    const ParameterFrame &p0 = ram_[0];
    const ParameterFrame &p1 = ram_[1];
    const ParameterFrame &p2 = ram_[2];
    const LineResult ml = evaluateLine(motion_.at(Sensor::Master, t), p1, pixels_);
    const LineResult sl = evaluateLine(motion_.at(Sensor::Slave, t), p2, pixels_);
    const long long rm = recordRange(Sensor::Master);
    const long long rs = recordRange(Sensor::Slave);

    Measurement m;
    m.masterPixel = ml.pixel;
    m.slavePixel = sl.pixel;
    m.masterEdges = ml.edges;
    m.slaveEdges = sl.edges;
    m.masterWidthPixels = ml.widthPixels;
    m.slaveWidthPixels = sl.widthPixels;
    // Pixel to µm is pixel × range / pixels, e.g. pixel 1024 of 2048 with a 10000 µm range gives
    // 5000.
    m.master = clampToInt32(ml.pixel * rm / pixels_);
    m.slave = clampToInt32(sl.pixel * rs / pixels_);
    m.masterWidth = clampToInt32(ml.widthPixels * rm / pixels_);
    m.slaveWidth = clampToInt32(sl.widthPixels * rs / pixels_);

    // Setpoint and teach values are 32-bit values stored as two words, high word first.
    const long long s = getHighFirst(&p0[Setpoint]);
    const long long tm = getHighFirst(&p1[TeachValue]);
    const long long ts = getHighFirst(&p2[TeachValue]);
    // The virtual offset is read from the master record only, and only absolute WIDTH mode adds
    // it.
    const long long vo = getHighFirst(std::array<std::uint16_t, 2>{
        flashWord(Sensor::Master, MasterRecordAddress + VirtualOffset),
        flashWord(Sensor::Master, MasterRecordAddress + VirtualOffset + 1)}
                                          .data());
    const bool relative = p0[MeasurementMode] == 1;
    // Differences from the teach values, in µm here and in pixels for the pixel value below.
    const long long dm = m.master - tm;
    const long long ds = m.slave - ts;
    const long long dmPix = static_cast<long long>(ml.pixel) - p1[TeachPixel];
    const long long dsPix = static_cast<long long>(sl.pixel) - p2[TeachPixel];
    const long long p = pixels_;

    long long value = 0;
    long long valuePixel = 0;
    long long evalRange = rm;
    switch (p0[EvalMode]) {
    case 0: // SLAVE
        value = relative ? s + ds : m.slave;
        valuePixel = sl.pixel;
        evalRange = rs;
        break;
    case 2: // WIDTH
        value = relative ? s + dm + ds : m.master + m.slave + vo;
        valuePixel = ml.pixel + sl.pixel;
        evalRange = rm + rs;
        break;
    case 3: // CENTER
        value = s + (ds - dm) / 2;
        // CENTER and DIFF pixel values are offset by the line length and clamped to [0, 2 ×
        // pixels], so no shift maps to mid-scale, e.g. 2048 on a 2048-pixel line.
        valuePixel = std::clamp(p + (dsPix - dmPix) / 2, 0LL, 2 * p);
        evalRange = rm + rs;
        break;
    case 4: // DIFF
        value = (relative ? s : 0) + ds - dm;
        valuePixel = std::clamp(p + dsPix - dmPix, 0LL, 2 * p);
        evalRange = rm + rs;
        break;
    default: // MASTER, and any value the sensor does not know
        value = relative ? s + dm : m.master;
        valuePixel = ml.pixel;
        break;
    }
    m.value = clampToInt32(value);
    m.valuePixel = clampToWord(valuePixel);
    const long long upper = getHighFirst(&p0[UpperTolerance]);
    // The upper tolerance is scaled to 2048 counts per evaluation range, e.g. 500 µm over 10000 µm
    // gives 102; a zero range gives 0 instead of dividing.
    m.hardwareTolerance = clampToWord(evalRange > 0 ? upper * 2048 / evalRange : 0);
    return m;
}

void SensorModel::applyMainPanelFrame(const DataBlock &data) {
    // An all-zero data block keeps the current main panel frame, so a request carrying no data
    // does not wipe PARA0.
    if (!allZero(data)) ram_[0] = data;
}

Bytes SensorModel::acknowledge(const Request &request, const DataBlock &data) const {
    return encodeResponse(request.command, request.argument, data);
}

Bytes SensorModel::measurementAnswer(std::uint16_t code, const Measurement &m) const {
    // 32-bit values go low word first, and unset words stay zero. Code 8 gives the pixel view; 18
    // gives µm with widths and hold extremes; any other code gives µm with edge counts and pixels.
    std::array<std::uint16_t, 16> w{};
    if (code == 8) {
        w[0] = m.masterPixel;
        w[1] = m.slavePixel;
        w[2] = m.valuePixel;
        putLowFirst(&w[3], m.value);
        w[5] = m.hardwareTolerance;
        w[6] = m.masterEdges;
        w[7] = m.slaveEdges;
        w[8] = m.masterWidthPixels;
        w[9] = m.slaveWidthPixels;
        w[12] = ram_[1][TeachPixel];
        w[13] = ram_[2][TeachPixel];
    } else if (code == 18) {
        putLowFirst(&w[0], m.master);
        putLowFirst(&w[2], m.slave);
        putLowFirst(&w[4], m.value);
        putLowFirst(&w[6], m.masterWidth); // not used by the program; widths in µm
        putLowFirst(&w[8], m.slaveWidth);
        putLowFirst(&w[10], m.valueMax);
        putLowFirst(&w[12], m.valueMin);
    } else {
        putLowFirst(&w[0], m.master);
        putLowFirst(&w[2], m.slave);
        putLowFirst(&w[4], m.value);
        w[6] = m.masterEdges;
        w[7] = m.slaveEdges;
        w[8] = m.masterPixel;
        w[9] = m.slavePixel;
        w[10] = m.valuePixel;
    }
    return encodeMeasurement(code, w);
}

Bytes SensorModel::hardwareInformation() const {
    DataBlock d{}; // d[i] is frame word 3 + i
    d[5 - 3] = options_.pixelWord;
    d[8 - 3] = options_.firmwareVersion;
    d[9 - 3] = static_cast<std::uint16_t>(options_.masterHead);
    d[10 - 3] = static_cast<std::uint16_t>(options_.slaveHead);
    d[11 - 3] = options_.videoResolution;
    // The family travels in the argument word of the answer.
    return encodeResponse(10, static_cast<std::uint16_t>(options_.family), d);
}

Bytes SensorModel::firmwareText() const {
    char text[FirmwareTextBytes + 1] = {};
    // The version is in hundredths, so 123 prints V1.23. The text is cut to FirmwareTextBytes and
    // zero-padded.
    std::snprintf(text, sizeof text, "HX-MS SIM firmware V%u.%02u family %d, %d pixels",
                  options_.firmwareVersion / 100u, options_.firmwareVersion % 100u, options_.family,
                  pixels_);
    Bytes bytes(FirmwareTextBytes, 0);
    std::memcpy(bytes.data(), text, std::min(std::strlen(text), FirmwareTextBytes));
    return bytes;
}

// Illumination of a line without an object: brightest in the middle, falling off towards both
// ends, scaled by the laser power (500 = nominal).
double SensorModel::envelope(Sensor sensor, double x) const {
    const double half = pixels_ / 2.0;
    const double u = (x - half) / half;
    // A power word of 500 gives a factor of 1.0 and 0 gives 0.5. Before the cap at 1.0, the level
    // runs from 0.85 × power at the middle to 0.55 × power at the ends.
    const double power = ram_[1 + sensorIndex(sensor)][Power] / 1000.0 + 0.5;
    return std::min(1.0, (0.55 + 0.30 * (1.0 - u * u)) * power) * fullScale_;
}

std::array<std::uint16_t, VideoPoints> SensorModel::videoBuffer(int selector,
                                                                double wallSeconds) const {
    std::array<std::uint16_t, VideoPoints> points{};
    // Selectors 0 and 2 are the master line, 1 and 3 the slave line. 0 and 1 give the video signal
    // and 2 and 3 the threshold line; other selectors give zeros.
    if (selector < 0 || selector > 3) return points;
    const Sensor sensor = (selector % 2 == 0) ? Sensor::Master : Sensor::Slave;
    const ParameterFrame &para = ram_[1 + sensorIndex(sensor)];
    const double step = pixels_ / static_cast<double>(VideoPoints);
    if (selector >= 2) {
        for (std::size_t i = 0; i < VideoPoints; ++i) {
            // Auto mode (1) follows the empty-line envelope at ThresholdAuto percent; otherwise
            // the threshold is a flat ThresholdFix percent of full scale, capped at full scale in
            // both cases.
            const double percent =
                para[ThresholdMode] == 1 ? para[ThresholdAuto] : para[ThresholdFix];
            const double base = para[ThresholdMode] == 1 ? envelope(sensor, i * step) : fullScale_;
            points[i] =
                clampToWord(std::lround(std::min<double>(fullScale_, base * percent / 100)));
        }
        return points;
    }
    const double t = motionTime(wallSeconds);
    const LineEdges edges = motion_.at(sensor, t);
    const double ramp = 1.5 * step; // edges blur over about one and a half video points
    const double dark = 0.06 * fullScale_;
    // Noise changes only every tenth of a second of motion time, so repeated reads within one slot
    // give the same samples.
    const auto slot = static_cast<std::int64_t>(std::floor(t * 10));
    for (std::size_t i = 0; i < VideoPoints; ++i) {
        const double x = i * step;
        // intoShadow is the distance inside the shadow and is negative outside it. light is 0.5 at
        // an edge, full half a ramp outside and dark half a ramp inside.
        const double intoShadow = std::min(x - edges.first, edges.second - x);
        const double light = std::clamp(0.5 - intoShadow / ramp, 0.0, 1.0);
        const double level = dark + (envelope(sensor, x) - dark) * light;
        const double noisy =
            level * (1.0 + 0.015 * motion_.noise(sensor, static_cast<int>(i), slot));
        points[i] = clampToWord(std::lround(std::clamp<double>(noisy, 0, fullScale_)));
    }
    return points;
}

Bytes SensorModel::videoBlock(const Request &request, double wallSeconds) const {
    const auto buffer = videoBuffer(request.data[0], wallSeconds);
    std::array<std::uint16_t, VideoBlockPoints> block{};
    for (std::size_t k = 0; k < VideoBlockPoints; ++k) {
        // The argument is the first video point of the block; points past VideoPoints come back as
        // zero.
        const std::size_t point = request.argument + k;
        block[k] = point < VideoPoints ? buffer[point] : 0;
    }
    return encodeWords(block.data(), block.size());
}

Reply SensorModel::parameterGet(const Request &request, Memory memory) const {
    Reply reply;
    reply.answered = true;
    // A GET echoes the chosen frame, and an out-of-range frame number echoes zeros.
    reply.bytes = acknowledge(request, parameters(memory, request.argument));
    return reply;
}

void SensorModel::parameterSend(const Request &request, Memory memory) {
    setParameters(memory, request.argument, request.data);
}

Bytes SensorModel::teach(const Request &request, double wallSeconds) {
    applyMainPanelFrame(request.data);
    // The first evaluation captures the current pixels and µm as teach values. These must be in
    // RAM before the second evaluation, so that the setpoint is the value the mode gives with
    // them. Teaching takes no sample, so neither the hold nor the step counter changes.
    const Measurement now = evaluate(motionTime(wallSeconds));
    ram_[1][TeachPixel] = now.masterPixel;
    ram_[2][TeachPixel] = now.slavePixel;
    putHighFirst(&ram_[1][TeachValue], static_cast<std::uint32_t>(now.master));
    putHighFirst(&ram_[2][TeachValue], static_cast<std::uint32_t>(now.slave));
    // With the new teach values the evaluation gives the value that becomes the setpoint.
    const Measurement taught = evaluate(motionTime(wallSeconds));
    putHighFirst(&ram_[0][Setpoint], static_cast<std::uint32_t>(taught.value));
    return acknowledge(request, ram_[0]);
}

// The mode word (data word 0, always 2 from the program) selects nothing here.
Bytes SensorModel::saveAutoThreshold(const Request &request, Sensor sensor) {
    const int frame = 1 + sensorIndex(sensor);
    // The argument is the threshold, written to both RAM and EEPROM so it survives a reload of the
    // frames.
    ram_[frame][ThresholdAuto] = request.argument;
    eeprom_[frame][ThresholdAuto] = request.argument;
    return acknowledge(request);
}

Bytes SensorModel::readRecord(const Request &request) const {
    // Only the slave record's exact address selects the slave flash; every other address reads
    // master flash.
    const Sensor sensor = request.argument == SlaveRecordAddress ? Sensor::Slave : Sensor::Master;
    DataBlock words{};
    for (std::size_t i = 0; i < DataWords; ++i)
        words[i] = flashWord(sensor, static_cast<std::uint16_t>(request.argument + i));
    return acknowledge(request, words);
}

Bytes SensorModel::writeRecord(const Request &request) {
    const Sensor sensor = request.argument == SlaveRecordAddress ? Sensor::Slave : Sensor::Master;
    for (std::size_t i = 0; i < DataWords; ++i) {
        storeFlash(sensor, request.argument + i, request.data[i]);
        const std::uint32_t at = request.argument + i;
        // Record writes skip the erase-once rule: they overwrite whatever is there and mark those
        // words written.
        if (at >= FlashBase && at < FlashBase + FlashWords) written(sensor)[at - FlashBase] = true;
    }
    return acknowledge(request);
}

Reply SensorModel::erasePage(const Request &request, Sensor sensor) {
    // Clearing the low byte means any address in a page erases the whole page, e.g. 0x1234 erases
    // FlashPageWords words from 0x1200.
    const std::uint32_t page = request.argument & 0xFF00u;
    if (page < FlashBase || page >= FlashBase + FlashWords) return Reply{false, true, {}, -1};
    for (std::uint32_t a = page; a < page + FlashPageWords; ++a) {
        storeFlash(sensor, a, 0xFFFF);
        written(sensor)[a - FlashBase] = false;
    }
    return Reply{true, false, acknowledge(request), -1};
}

// Data word 0 is the count, then the words. The write buffer takes 8 words of one page, and a
// word takes a value only once after its page was erased.
Reply SensorModel::writeWords(const Request &request, Sensor sensor) {
    const Reply refused{false, true, {}, -1};
    const std::uint32_t count = request.data[0];
    const std::uint32_t first = request.argument;
    // last is used only after count is checked to be non-zero, so its wrap at count 0 has no
    // effect.
    const std::uint32_t last = first + count - 1;
    if (count == 0 || count > FlashWriteBufferWords) return refused;
    if (first < FlashBase || last >= FlashBase + FlashWords) return refused;
    // All words must lie in one page, e.g. first 0x12FE with count 4 ends at 0x1301 and is
    // refused.
    if ((first & 0xFF00u) != (last & 0xFF00u)) return refused;
    // A single already-written word refuses the whole write, before anything is stored, so no
    // write is ever partial.
    for (std::uint32_t a = first; a <= last; ++a)
        if (written(sensor)[a - FlashBase]) return refused;
    for (std::uint32_t i = 0; i < count; ++i) {
        storeFlash(sensor, first + i, request.data[1 + i]);
        written(sensor)[first + i - FlashBase] = true;
    }
    return Reply{true, false, acknowledge(request), -1};
}

} // namespace hxsim
