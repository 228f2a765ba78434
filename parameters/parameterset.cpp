// The parameter set: defaults, frame packing, validation and the parameter file.
//
// One table per record ties each field to its file key and its frame word, so that the frame
// layout and the file layout cannot drift apart. The tables are in file order; the frame
// order comes from the word numbers.
#include "parameterset.h"

#include "utility.h"

#include <array>

ParameterSetRecord ParameterSet;

namespace {

template <typename Record> struct Field {
    const char *key;
    int word;              // first frame word; 32-bit fields take word and word + 1
    uint16_t Record::*f16; // exactly one of f16 / f32 is set
    uint32_t Record::*f32;
};

using P0 = Para0Record;
using PS = SensorParaRecord;

constexpr std::array<Field<P0>, 12> Para0Fields{{
    {"Eval-Mode", 0, &P0::EvalMode, nullptr},
    {"Trigger-Mode", 1, &P0::TriggerMode, nullptr},
    {"Analog-Out-Mode", 2, &P0::AnalogOutMode, nullptr},
    {"Hardware-Mode", 3, &P0::HardwareMode, nullptr},
    {"Average", 4, &P0::Average, nullptr},
    {"Polarity", 5, &P0::Polarity, nullptr},
    {"Analog-Out-Zoom", 6, &P0::AnalogOutZoom, nullptr},
    {"Measurement-Mode", 7, &P0::MeasurementMode, nullptr},
    {"RS-232-Baudrate", 8, &P0::RS232Baudrate, nullptr},
    // The file has the lower tolerance before the upper one; the frame the other way round.
    {"um-Lower-Tolerance", 11, nullptr, &P0::umLowerTolerance},
    {"um-Upper-Tolerance", 9, nullptr, &P0::umUpperTolerance},
    {"um-Setpoint", 13, nullptr, &P0::umSetpoint},
}};

// The MASTER and SLAVE tables differ only in the key of word 9.
constexpr std::array<Field<PS>, 14> sensorFields(const char *word9Key) {
    return {{
        {"Power", 0, &PS::Power, nullptr},
        {"Video-Thd-Fix", 1, &PS::VideoThdFix, nullptr},
        {"Video-Thd-Auto", 2, &PS::VideoThdAuto, nullptr},
        {"Teach-Value [pix]", 3, &PS::TeachValuePix, nullptr},
        {"Eval-Begin [pix]", 4, &PS::EvalBeginPix, nullptr},
        {"Eval-End [pix]", 5, &PS::EvalEndPix, nullptr},
        {"Operation-Mode", 6, &PS::OperationMode, nullptr},
        {"Video-Thd-Mode", 7, &PS::VideoThdMode, nullptr},
        {"Video-Smooth", 8, &PS::VideoSmooth, nullptr},
        {word9Key, 9, &PS::RS232Mode, nullptr},
        {"Para10", 10, &PS::Para10, nullptr},
        {"Para11", 11, &PS::Para11, nullptr},
        {"Para12", 12, &PS::Para12, nullptr},
        {"um-Teach-Value", 13, nullptr, &PS::umTeachValue},
    }};
}

constexpr auto MasterFields = sensorFields("RS-232-Mode");
constexpr auto SlaveFields = sensorFields("Para9");

template <typename Record, size_t N>
void packRecord(const Record &record, const std::array<Field<Record>, N> &fields,
                std::span<uint16_t, 16> words) {
    for (const Field<Record> &f : fields) {
        if (f.f16) {
            words[f.word] = record.*f.f16;
        } else {
            const uint32_t v = record.*f.f32;
            words[f.word] = static_cast<uint16_t>(v >> 16);
            words[f.word + 1] = static_cast<uint16_t>(v & 0xFFFFu);
        }
    }
}

template <typename Record, size_t N>
void unpackRecord(Record &record, const std::array<Field<Record>, N> &fields,
                  std::span<const uint16_t, 16> words) {
    for (const Field<Record> &f : fields) {
        if (f.f16)
            record.*f.f16 = words[f.word];
        else
            record.*f.f32 = (uint32_t{words[f.word]} << 16) | words[f.word + 1];
    }
}

template <typename Record, size_t N>
void writeRecord(IniText &ini, const char *section, const Record &record,
                 const std::array<Field<Record>, N> &fields) {
    for (const Field<Record> &f : fields) {
        // 16-bit fields appear unsigned; 32-bit fields as the signed reading of their bits,
        // which is what the integer form of the file can hold.
        const int value = f.f16 ? int{record.*f.f16} : static_cast<int32_t>(record.*f.f32);
        ini.putInt(section, f.key, value);
    }
}

// Returns the number of fields taken.
template <typename Record, size_t N>
int readRecord(const IniText &ini, const char *section, Record &record,
               const std::array<Field<Record>, N> &fields) {
    int taken = 0;
    for (const Field<Record> &f : fields) {
        int value = 0;
        if (!ini.getInt(section, f.key, &value)) continue;
        ++taken;
        // A 16-bit field takes the low 16 bits (-1 becomes 65535), a 32-bit field all bits.
        if (f.f16)
            record.*f.f16 = static_cast<uint16_t>(value);
        else
            record.*f.f32 = static_cast<uint32_t>(value);
    }
    return taken;
}

// Replaces `field` by `replacement` when it is above `limit`.
void clampAbove(uint16_t &field, unsigned limit, uint16_t replacement) {
    if (field > limit) field = replacement;
}

void validateSensor(SensorParaRecord &r, uint16_t pixelCount) {
    clampAbove(r.Power, 1000, 500);
    clampAbove(r.VideoThdMode, 1, 0);
    clampAbove(r.VideoThdFix, 255, 128);
    clampAbove(r.TeachValuePix, pixelCount, static_cast<uint16_t>(pixelCount / 2));
    clampAbove(r.EvalBeginPix, pixelCount, 1);
    clampAbove(r.EvalEndPix, pixelCount, pixelCount);
    clampAbove(r.OperationMode, 1, 0);
}

} // namespace

void SetParameterDefaults() {
    ParameterSet = ParameterSetRecord{};
}

void PackParameterFrame(const ParameterSetRecord &set, int frame, std::span<uint16_t, 16> payload) {
    switch (frame) {
    case 0:
        packRecord(set.PARA0, Para0Fields, payload);
        break;
    case 1:
        packRecord(set.PARA1, MasterFields, payload);
        break;
    case 2:
        packRecord(set.PARA2, SlaveFields, payload);
        break;
    default:
        break;
    }
}

void UnpackParameterFrame(ParameterSetRecord &set, int frame,
                          std::span<const uint16_t, 16> payload) {
    switch (frame) {
    case 0:
        unpackRecord(set.PARA0, Para0Fields, payload);
        break;
    case 1:
        unpackRecord(set.PARA1, MasterFields, payload);
        break;
    case 2:
        unpackRecord(set.PARA2, SlaveFields, payload);
        break;
    default:
        break;
    }
}

void PackParameterFrame(int frame, std::span<uint16_t, 16> payload) {
    PackParameterFrame(ParameterSet, frame, payload);
}

void UnpackParameterFrame(int frame, std::span<const uint16_t, 16> payload) {
    UnpackParameterFrame(ParameterSet, frame, payload);
}

void ValidateParameterSet(ParameterSetRecord &set, uint16_t pixelCount) {
    Para0Record &p = set.PARA0;
    clampAbove(p.EvalMode, 4, 1);
    clampAbove(p.TriggerMode, 3, 0);
    clampAbove(p.AnalogOutMode, 4, 0);
    clampAbove(p.AnalogOutZoom, 7, 0);
    clampAbove(p.HardwareMode, 4, 1);
    clampAbove(p.Average, 32768, 1);
    clampAbove(p.Polarity, 1, 1);
    clampAbove(p.MeasurementMode, 1, 1);
    validateSensor(set.PARA1, pixelCount);
    validateSensor(set.PARA2, pixelCount);
}

void ValidateParameterSet(uint16_t pixelCount) {
    ValidateParameterSet(ParameterSet, pixelCount);
}

IniText ParameterSetToIni(const ParameterSetRecord &set) {
    IniText ini;
    writeRecord(ini, "PARA0", set.PARA0, Para0Fields);
    writeRecord(ini, "PARA1", set.PARA1, MasterFields);
    writeRecord(ini, "PARA2", set.PARA2, SlaveFields);
    return ini;
}

int ApplyParameterIni(const IniText &ini, ParameterSetRecord &set) {
    return readRecord(ini, "PARA0", set.PARA0, Para0Fields) +
           readRecord(ini, "PARA1", set.PARA1, MasterFields) +
           readRecord(ini, "PARA2", set.PARA2, SlaveFields);
}

int WriteParameterFile(const std::string &path) {
    const int written = ParameterSetToIni(ParameterSet).writeToFile(path);
    if (written == WriteRefusedNotRegular) return -1;
    return written == 0 ? 1 : 0;
}

int ReadParameterFile(const std::string &path) {
    IniText ini;
    if (ini.readFromFile(path) != 0) return 0;
    return ApplyParameterIni(ini, ParameterSet) > 0 ? 1 : -1;
}
