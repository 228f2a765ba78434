// The application settings file: port and baud rate of the CONNECT popup, the main panel's
// geometry, the front end in use and the zoom toggle's state, and the plant link's section.
#pragma once

#include <string>

void ReadAppSettings(const std::string &path);
void WriteAppSettings(const std::string &path);
