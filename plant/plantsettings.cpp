// The [PLANT] settings: reading, writing and checking them.
#include "plantsettings.h"

#include "inifile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Leaves *value untouched when the key is absent; a present key overwrites it, even with empty
// text.
void getText(const IniText &ini, const char *key, std::string *value) {
    std::string text;
    if (ini.getString(PlantSection, key, &text)) *value = text;
}

// Only 0 or 1 is taken; a 2 or -1 keeps the earlier value.
void getBool(const IniText &ini, const char *key, bool *value) {
    int number = 0;
    if (ini.getInt(PlantSection, key, &number) && (number == 0 || number == 1)) *value = number;
}

// The bounds are inclusive: a Port of 0 or 70000 keeps the earlier value.
void getRange(const IniText &ini, const char *key, int low, int high, int *value) {
    int number = 0;
    if (ini.getInt(PlantSection, key, &number) && number >= low && number <= high) *value = number;
}

bool hasLineEnd(const std::string &text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

// Json, and any value outside the three enumerators, gives "JSON".
const char *PlantFormatName(PlantFormat format) {
    switch (format) {
    case PlantFormat::Sparkplug:
        return "SPARKPLUG";
    case PlantFormat::Both:
        return "BOTH";
    case PlantFormat::Json:
        break;
    }
    return "JSON";
}

// Matches the three names without regard to case, so "both" gives Both. Unknown text returns false
// and leaves *format unchanged.
bool ParsePlantFormat(const std::string &text, PlantFormat *format) {
    for (PlantFormat f : {PlantFormat::Json, PlantFormat::Sparkplug, PlantFormat::Both}) {
        if (strcasecmp(text.c_str(), PlantFormatName(f)) == 0) {
            *format = f;
            return true;
        }
    }
    return false;
}

void ReadPlantSettings(const IniText &ini, PlantSettings *s) {
    getBool(ini, "Enabled", &s->enabled);
    getText(ini, "Broker", &s->broker);
    getRange(ini, "Port", 1, 65535, &s->port);
    getBool(ini, "TLS", &s->tls);
    getText(ini, "CA file", &s->caFile);
    getText(ini, "Client certificate", &s->clientCertificate);
    getText(ini, "Client key", &s->clientKey);
    getText(ini, "User", &s->user);
    getText(ini, "Password file", &s->passwordFile);
    getText(ini, "Client id", &s->clientId);
    getText(ini, "Station", &s->station);
    std::string format;
    // An unrecognised Format keeps the current format.
    if (ini.getString(PlantSection, "Format", &format)) ParsePlantFormat(format, &s->format);
    getText(ini, "Sparkplug group", &s->sparkplugGroup);
    getText(ini, "Sparkplug node", &s->sparkplugNode);
    getRange(ini, "Max rate", 0, 100000, &s->maxRate);
    getRange(ini, "Queue MB", 1, 65536, &s->queueMb);
}

void PutPlantSettings(IniText &ini, const PlantSettings &s) {
    // A text with a line end would read back as a different file; such a text is never
    // accepted by the popup, so dropping it here loses nothing an operator typed.
    auto text = [&](const char *key, const std::string &value) {
        // Writing the empty string keeps the file one key per line.
        ini.putString(PlantSection, key, hasLineEnd(value) ? std::string() : value);
    };
    ini.putInt(PlantSection, "Enabled", s.enabled ? 1 : 0);
    text("Broker", s.broker);
    ini.putInt(PlantSection, "Port", s.port);
    ini.putInt(PlantSection, "TLS", s.tls ? 1 : 0);
    text("CA file", s.caFile);
    text("Client certificate", s.clientCertificate);
    text("Client key", s.clientKey);
    text("User", s.user);
    text("Password file", s.passwordFile);
    text("Client id", s.clientId);
    text("Station", s.station);
    // Written through PlantFormatName, so ParsePlantFormat reads it back to the same value.
    ini.putString(PlantSection, "Format", PlantFormatName(s.format));
    text("Sparkplug group", s.sparkplugGroup);
    text("Sparkplug node", s.sparkplugNode);
    ini.putInt(PlantSection, "Max rate", s.maxRate);
    ini.putInt(PlantSection, "Queue MB", s.queueMb);
}

// Checked byte by byte: spaces and bytes from 0x80 up, as in UTF-8 text, are accepted.
bool IsTopicName(const std::string &name) {
    if (name.empty()) return false;
    for (unsigned char c : name) {
        if (c == '+' || c == '#' || c == '/' || c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

// Checks run in this order and the first failure is returned. The Sparkplug names are checked only
// when Sparkplug is published.
std::string CheckPlantSettings(const PlantSettings &s) {
    if (s.broker.empty()) return "no broker host given";
    if (s.clientId.empty()) return "no client id given";
    if (!IsTopicName(s.station)) return "station name not usable in a topic (empty, + # / or control character)";
    if (s.publishesSparkplug()) {
        if (!IsTopicName(s.sparkplugGroup))
            return "Sparkplug group not usable in a topic (empty, + # / or control character)";
        if (!IsTopicName(s.sparkplugNode))
            return "Sparkplug node not usable in a topic (empty, + # / or control character)";
    }
    if (s.tls && s.caFile.empty()) return "TLS needs a CA file to verify the broker";
    // Both must be given or neither; one without the other is refused.
    if (s.clientCertificate.empty() != s.clientKey.empty())
        return "client certificate and client key go together";
    if (!s.passwordFile.empty() && s.user.empty()) return "a password file needs a user";
    return {};
}

bool ReadPasswordFile(const std::string &path, std::string *password, std::string *error) {
    // O_NOFOLLOW refuses a symbolic link as the last path part. O_NONBLOCK keeps open from waiting
    // on a FIFO, which the S_ISREG check then refuses.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = "password file cannot be opened: " + std::string(std::strerror(errno));
        return false;
    }
    struct stat st {};
    std::string text;
    bool ok = fstat(fd, &st) == 0;
    if (!ok || !S_ISREG(st.st_mode)) {
        *error = "password file is not a regular file";
        ok = false;
    } else if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        *error = "password file refused: group or others may read it (chmod 600)";
        ok = false;
    } else if (st.st_size > 4096) {
        *error = "password file refused: larger than 4 kB";
        ok = false;
    } else {
        // One byte larger than the size limit; a single read takes at most 4096 bytes.
        char buffer[4097];
        const ssize_t n = read(fd, buffer, sizeof buffer - 1);
        if (n < 0) {
            *error = "password file cannot be read";
            ok = false;
        } else {
            text.assign(buffer, static_cast<std::size_t>(n));
            // The stack copy is wiped once the text holds it.
            std::memset(buffer, 0, sizeof buffer);
        }
    }
    close(fd);
    if (!ok) return false;
    // Keeps the text up to the first CR or LF, or the whole text if there is none. An empty file
    // gives an empty password and returns true.
    const std::size_t end = text.find_first_of("\r\n");
    *password = text.substr(0, end);
    return true;
}
