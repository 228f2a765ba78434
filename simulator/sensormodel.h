// The evaluation electronics without the line: state (parameter RAM and EEPROM, both sensors'
// external flash, held maximum and minimum, thresholds) and the answer to every command.
//
// Decisions the real box leaves open, taken here once:
// - Unknown command words and the dummy frame (0) get no answer.
// - Requests 8, 18, 19 (and teach, 6) carry PARA0; a non-zero data block is taken as the new
//   PARA0 in RAM (the main panel sends its current settings with every request), an all-zero
//   block (the touch-screen panel, or a request after the dummy frame) leaves PARA0 alone.
// - Acknowledges carry 0x00AA in word 0, the command in word 1 and the argument in word 2.
// - SEND to EEPROM does not touch RAM; GET returns the memory asked for, whatever the request
//   data words hold. Frame numbers above 2 are ignored by SEND and answered with zeros by GET.
// - Commands 23/24: argument 0x110F addresses the SLAVE's flash, any other argument the
//   MASTER's; the 15 record words sit at the argument address. Flash outside 0x1000-0x19FF reads
//   0xFFFF and ignores writes.
// - The flash checks what a real one would and refuses (no answer) what it cannot do: a word
//   write of 1 to 8 words, all inside one page and all erased since their last write; an erase
//   of a page inside 0x1000-0x19FF. Pages 2-9 start programmed with a factory table (word k of
//   the table = 32 × k), so a table goes in only after its pages were erased. Page 1 is the
//   electronics' own business: command 23 rewrites the record whatever it held.
// - Teach (6) takes the present edge positions as both teach values (pixels and µm) and makes the
//   present evaluated value the setpoint, so VAL equals the setpoint right after a teach.
#pragma once

#include "motion.h"
#include "simoptions.h"
#include "simwire.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace hxsim {

inline constexpr std::uint16_t FlashBase = 0x1000;
inline constexpr std::uint16_t FlashWords = 0x0A00; // pages 0-9, 256 words each
inline constexpr std::uint16_t MasterRecordAddress = 0x1100;
inline constexpr std::uint16_t SlaveRecordAddress = 0x110F;
inline constexpr std::size_t FirmwareTextBytes = 72;
inline constexpr std::size_t VideoPoints = 128;
inline constexpr std::size_t VideoBlockPoints = 64;

// One evaluation of both lines, in the units the electronics report.
struct Measurement {
    std::uint16_t masterPixel = 0, slavePixel = 0, valuePixel = 0;
    std::uint16_t masterEdges = 0, slaveEdges = 0;
    std::uint16_t masterWidthPixels = 0, slaveWidthPixels = 0;
    std::uint16_t hardwareTolerance = 0;
    std::int32_t master = 0, slave = 0, value = 0; // µm
    std::int32_t masterWidth = 0, slaveWidth = 0;  // µm
    std::int32_t valueMax = 0, valueMin = 0;       // µm, held since the last reset
};

inline constexpr int FlashWriteBufferWords = 8; // words one write frame may program
inline constexpr std::uint16_t FlashPageWords = 0x100;
inline constexpr std::uint16_t FlashTableBase = 0x1200;

struct Reply {
    bool answered = false;
    bool refused = false;  // the flash could not carry out an erase or a write
    Bytes bytes;           // the answer, when answered
    int newBaudIndex = -1; // >= 0: switch the line to this index once the answer is out
};

class SensorModel {
  public:
    explicit SensorModel(const Options &options);

    // Handles one request; wallSeconds is the time since the simulator started.
    Reply handle(const Request &request, double wallSeconds);

    // A recorder sample the sensor sends by itself on its external trigger (code 19).
    Bytes triggeredSample(double wallSeconds);
    bool externalTriggerOn() const;

    ParameterFrame parameters(Memory memory, int frame) const;
    void setParameters(Memory memory, int frame, const ParameterFrame &words);
    std::uint16_t flashWord(Sensor sensor, std::uint16_t address) const;
    // The factory linearisation value of table word k.
    static std::uint16_t factoryTableWord(int k) { return static_cast<std::uint16_t>(32 * k); }

    // Evaluation at a time without side effects (no motion step, max/min untouched).
    Measurement peek(double wallSeconds) const;
    // While set, every evaluation gives exactly this measurement (the motion stands still), so
    // that a test knows every value the sensor reports; nullopt lets the edges move again.
    void holdMeasurement(const std::optional<Measurement> &held) { held_ = held; }
    std::array<std::uint16_t, VideoPoints> videoBuffer(int selector, double wallSeconds) const;

    int linePixels() const { return pixels_; }
    std::uint16_t videoFullScale() const { return fullScale_; }
    std::uint16_t savedAutoThreshold(Sensor sensor) const;

  private:
    using Flash = std::vector<std::uint16_t>;

    double motionTime(double wallSeconds) const;
    Measurement evaluate(double t) const;
    Measurement takeSample(double wallSeconds);
    void applyMainPanelFrame(const DataBlock &data);

    Bytes acknowledge(const Request &request, const DataBlock &data = {}) const;
    Bytes measurementAnswer(std::uint16_t code, const Measurement &m) const;
    Bytes hardwareInformation() const;
    Bytes firmwareText() const;
    Bytes videoBlock(const Request &request, double wallSeconds) const;

    Reply parameterGet(const Request &request, Memory memory) const;
    void parameterSend(const Request &request, Memory memory);
    Bytes teach(const Request &request, double wallSeconds);
    Bytes saveAutoThreshold(const Request &request, Sensor sensor);
    Bytes readRecord(const Request &request) const;
    Bytes writeRecord(const Request &request);
    Reply erasePage(const Request &request, Sensor sensor);
    Reply writeWords(const Request &request, Sensor sensor);

    Flash &flash(Sensor sensor) { return flash_[static_cast<int>(sensor)]; }
    const Flash &flash(Sensor sensor) const { return flash_[static_cast<int>(sensor)]; }
    void storeFlash(Sensor sensor, std::uint32_t address, std::uint16_t value);
    // Programmed since its page's last erase, per word.
    std::vector<bool> &written(Sensor sensor) { return written_[static_cast<int>(sensor)]; }
    std::uint32_t recordRange(Sensor sensor) const;
    double envelope(Sensor sensor, double x) const;

    Options options_;
    int pixels_;
    std::uint16_t fullScale_;
    EdgeMotion motion_;
    std::array<ParameterFrame, 3> ram_;
    std::array<ParameterFrame, 3> eeprom_;
    std::array<Flash, 2> flash_;
    std::array<std::vector<bool>, 2> written_;
    long long steps_ = 0;
    bool holdEmpty_ = true;
    std::int32_t heldMax_ = 0;
    std::int32_t heldMin_ = 0;
    std::optional<Measurement> held_;
};

// Pixel count of a hardware word 5, by the program's own rule (unknown values mean 2048).
int linePixelsOf(std::uint16_t pixelWord);

} // namespace hxsim
