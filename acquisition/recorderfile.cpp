// Formatting and writing of the recorder file.
#include "recorderfile.h"

#include "feed.h"
#include "frontend.h"
#include "panels.h"
#include "parameterset.h"
#include "recorder.h"
#include "recorderstate.h"
#include "sensoridentity.h"
#include "toolkit.h"
#include "utility.h"

#include <cstdio>

namespace {

// A decimal number with its decimal point and the fraction digits it needs (at least one),
// from at most `digits` fraction digits.
std::string decimal(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    std::string s = text;
    while (s.size() >= 2 && s.back() == '0' && s[s.size() - 2] != '.')
        s.pop_back();
    return s;
}

// A slope × 1024 as µm per pixel; ten fraction digits hold every multiple of 1/1024 exactly.
std::string slope(std::uint32_t scaleFactor) {
    return decimal(static_cast<double>(scaleFactor) / 1024.0, 10);
}

void line(std::string &out, const char *label, const std::string &value) {
    out += label;
    out += value;
    out += "\r\n";
}

// The file the sample lines owed to the disk went to; empty when none are owed.
std::string PendingSyncPath;

// The file the last header went into, as it was then.
struct SeriesFile {
    std::string path;
    FileIdentity identity;
};
SeriesFile g_series;

int rowResult(int appended) {
    switch (appended) {
    case 0:
        return ROW_WRITTEN;
    case APPEND_FILE_GONE:
        return ROW_FILE_GONE;
    case APPEND_FILE_REPLACED:
        return ROW_FILE_REPLACED;
    default:
        return ROW_FAILED;
    }
}

} // namespace

std::string FormatRecorderHeader(const RecorderHeaderValues &v) {
    std::string out;
    line(out, "Date:\t", v.date);
    line(out, "Time:\t", v.time);
    line(out, "Time-Increment[s]:\t", decimal(v.increment, 6));
    if (v.withSampleCount) line(out, "Number of Samples:\t", std::to_string(v.sampleCount));
    line(out, "Setpoint-Value [\xB5m]:\t", std::to_string(v.setpoint));
    line(out, "Slope-MA [\xB5m/pix]:\t", slope(v.scaleFactorMaster));
    line(out, "Slope-SL [\xB5m/pix]:\t", slope(v.scaleFactorSlave));
    line(out, "Range-Master [\xB5m]:\t", std::to_string(v.rangeMaster));
    line(out, "Range-Slave [\xB5m]:\t", std::to_string(v.rangeSlave));
    line(out, "MA[\xB5m]\tSL[\xB5m]\tVAL[\xB5m]\tMA-E\tSL-E\tMA-PIX\tSL-PIX\tVAL-PIX", "");
    return out;
}

std::string FormatRecorderRow(const MeasurementRecordData &r) {
    char text[128];
    std::snprintf(text, sizeof text, "%ld\t%ld\t%ld\t%lu\t%lu\t%lu\t%lu\t%lu\r\n",
                  static_cast<long>(r.MA), static_cast<long>(r.SL), static_cast<long>(r.VAL),
                  static_cast<unsigned long>(r.MAE), static_cast<unsigned long>(r.SLE),
                  static_cast<unsigned long>(r.MAPIX), static_cast<unsigned long>(r.SLPIX),
                  static_cast<unsigned long>(r.VALPIX));
    return text;
}

RecorderHeaderValues CurrentRecorderHeader(int mode) {
    RecorderHeaderValues v;
    v.date = DateStr();
    v.time = TimeStr();
    if (TsdMode == 1) {
        v.increment = RecorderInterval;
    } else if (mode == 0) {
        GetCtrlVal(RecorderPanel, RECORDERPANEL_NEDITRecTime, &v.increment);
    }
    if (mode == 0 && TsdMode == 0) {
        v.withSampleCount = true;
        GetCtrlVal(RecorderPanel, RECORDERPANEL_NEDITRecSamples, &v.sampleCount);
    }
    const Para0Record &p0 = ParameterSet.PARA0;
    v.setpoint = p0.MeasurementMode == 1 ? static_cast<std::int32_t>(p0.umSetpoint) : 0;
    v.scaleFactorMaster = Sensor.Calib[SENSOR_MASTER].ScaleFactor;
    v.scaleFactorSlave = Sensor.Calib[SENSOR_SLAVE].ScaleFactor;
    v.rangeMaster = static_cast<std::int32_t>(Sensor.Calib[SENSOR_MASTER].Range);
    v.rangeSlave = static_cast<std::int32_t>(Sensor.Calib[SENSOR_SLAVE].Range);
    return v;
}

namespace {
// Rows written since the last header, for the measurement feed's recording events.
std::int64_t RowsSinceHeader = 0;
} // namespace

int WriteRecorderHeader(int mode) {
    const std::string header = FormatRecorderHeader(CurrentRecorderHeader(mode));
    g_series = SeriesFile{RecorderFilePath, FileIdentity{}};
    if (AppendToKnownFile(RecorderFilePath, header, 1, &g_series.identity) == 0) {
        RowsSinceHeader = 0;
        PostFeedEvent(FeedEventKind::RecordingStarted, TsdMode == 1 ? 1 : 0, RecorderFilePath);
        return 1;
    }
    g_series = SeriesFile{};
    return 0;
}

void EndRecorderFile(int endState) {
    const char *text = "ended";
    for (const RecorderEndText &end : RecorderEndTexts)
        if (end.state == endState) text = end.status;
    PostFeedEvent(FeedEventKind::RecordingEnded, RowsSinceHeader, RecorderFilePath, text);
}

namespace {

int appendToSeries(const std::string &path, const std::string &line, RecorderRowSync sync) {
    // Lines owed to another file go to the disk before this one is written.
    if (!PendingSyncPath.empty() && PendingSyncPath != path && SyncRecorderRows() == 0)
        return ROW_FAILED;
    // A series without a header of its own, or a name changed under the series.
    if (!g_series.identity.known) return ROW_FILE_GONE;
    if (path != g_series.path) return ROW_FILE_REPLACED;
    const int durable = sync == ROW_SYNC_NOW ? 1 : 0;
    const int result = rowResult(AppendToKnownFile(path, line, durable, &g_series.identity));
    if (result != ROW_WRITTEN) return result;
    PendingSyncPath = durable ? std::string() : path;
    return ROW_WRITTEN;
}

} // namespace

int WriteRecorderRow(const std::string &path, RecorderRowSync sync) {
    const std::string row = FormatRecorderRow(MeasurementRecord);
    const int result = appendToSeries(path, row, sync);
    if (result != ROW_WRITTEN) return result;
    FeedMeasurement(TsdMode == 1 ? SampleSource::TouchRecorder : SampleSource::MainRecorder, 19);
    PostFeedEvent(FeedEventKind::RecordingRow, ++RowsSinceHeader, row.substr(0, row.find('\r')));
    return result;
}

int WriteRecorderNote(const std::string &line) {
    return appendToSeries(g_series.path, line, ROW_SYNC_NOW);
}

int SyncRecorderRows() {
    if (PendingSyncPath.empty()) return 1;
    const int ok = SyncFile(PendingSyncPath) == 0 ? 1 : 0;
    PendingSyncPath.clear();
    return ok;
}
