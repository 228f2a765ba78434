// The [PLANT] section of the settings file: where the station publishes and how.
//
// The password is never part of it: `Password file` names a file that only its owner may read,
// and the password is read from there when the link starts.
#pragma once

#include <string>

class IniText;

enum class PlantFormat { Json, Sparkplug, Both };

struct PlantSettings {
    bool enabled = false;
    std::string broker = "localhost";
    int port = 1883;
    bool tls = false;
    std::string caFile;
    std::string clientCertificate;
    std::string clientKey;
    std::string user;
    std::string passwordFile;
    std::string clientId = "hx-ms-scope";
    std::string station = "station1";
    PlantFormat format = PlantFormat::Json;
    std::string sparkplugGroup = "HXMS";
    std::string sparkplugNode = "station1";
    int maxRate = 0;    // live values per second, 0 = every answer
    int queueMb = 64;   // bound of the on-disk queue

    bool publishesJson() const { return format != PlantFormat::Sparkplug; }
    bool publishesSparkplug() const { return format != PlantFormat::Json; }
};

inline constexpr char PlantSection[] = "PLANT";

// Takes every key present and valid; absent or invalid keys keep the value in *settings.
void ReadPlantSettings(const IniText &ini, PlantSettings *settings);
// Writes every key (never a password).
void PutPlantSettings(IniText &ini, const PlantSettings &settings);

const char *PlantFormatName(PlantFormat format); // "JSON", "SPARKPLUG", "BOTH"
bool ParsePlantFormat(const std::string &text, PlantFormat *format);

// A name that goes into a topic level: not empty, no "+", "#", "/" and no control characters.
bool IsTopicName(const std::string &name);

// Empty when the settings can be used, otherwise why not (one line, for popup and status).
std::string CheckPlantSettings(const PlantSettings &settings);

// Reads the password from `path`: the first line, without its line end. Refused (false, *error
// says why) when the file is not a regular file, when group or others may read it, or when it
// cannot be read.
bool ReadPasswordFile(const std::string &path, std::string *password, std::string *error);
