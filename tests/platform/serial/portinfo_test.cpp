// Port descriptions over a fake sysfs and /dev in a temporary folder, laid out as the kernel
// lays them out: a USB-serial adapter (the tty sits below a port device below the USB
// interface), a CDC-ACM device (below the interface), a built-in UART, a ttyS node without a
// UART, and a by-id link.
#include "portinfo.h"
#include "serialport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const char *const kFtdiById = "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";

void WriteFile(const fs::path &path, const std::string &text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

class PortInfoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("hx-portinfo-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1); // no ports.ini
        const fs::path sys = root / "sys", dev = root / "dev";
        const fs::path usbBus = sys / "devices/pci0000:00/0000:00:14.0/usb1";

        // FTDI adapter: usb1/1-2 is the USB device, 1-2:1.0 its interface, ttyUSB0 the port.
        addUsbDevice(usbBus / "1-2", "FT232R USB UART", "FTDI", "A1B2C3");
        addTty(sys, "ttyUSB0", usbBus / "1-2/1-2:1.0/ttyUSB0", "ttyUSB0/tty/ttyUSB0");
        // CDC-ACM device without a serial number: the tty hangs below the interface.
        addUsbDevice(usbBus / "1-3", "Sensor Bridge", "Acme", "");
        addTty(sys, "ttyACM0", usbBus / "1-3/1-3:1.0", "tty/ttyACM0");
        // ttyS0 has a 16550A (type 4), ttyS1 no UART at all (type 0).
        addTty(sys, "ttyS0", sys / "devices/pnp0/00:01", "tty/ttyS0");
        WriteFile(sys / "class/tty/ttyS0/type", "4\n");
        addTty(sys, "ttyS1", sys / "devices/platform/serial8250", "tty/ttyS1");
        WriteFile(sys / "class/tty/ttyS1/type", "0\n");

        for (const char *node : {"ttyUSB0", "ttyACM0", "ttyS0", "ttyS1"})
            WriteFile(dev / node, "");
        fs::create_directories(dev / "serial/by-id");
        fs::create_symlink("../../ttyUSB0", dev / "serial/by-id" / kFtdiById);
        SetComPortInfoRoots(sys.string(), dev.string());
    }
    void TearDown() override {
        SetComPortInfoRoots("", "");
        SetComPortDevice(5, "");
        fs::remove_all(root);
    }

    static void addUsbDevice(const fs::path &dir, const std::string &product,
                             const std::string &maker, const std::string &serial) {
        WriteFile(dir / "idVendor", "0403\n");
        WriteFile(dir / "product", product + "\n");
        WriteFile(dir / "manufacturer", maker + "\n");
        if (!serial.empty()) WriteFile(dir / "serial", serial + "\n");
    }
    // The tty's own folder is `parent`/`ttyPath`; /sys/class/tty/NAME links to it and its
    // `device` link leads to the folder that holds the tty/ folder.
    static void addTty(const fs::path &sys, const std::string &name, const fs::path &parent,
                       const std::string &ttyPath) {
        const fs::path ttyDir = parent / ttyPath;
        fs::create_directories(ttyDir);
        fs::create_symlink(ttyDir.parent_path().parent_path(), ttyDir / "device");
        fs::create_directories(sys / "class/tty");
        fs::create_symlink(ttyDir, sys / "class/tty" / name);
    }

    fs::path root;
};

TEST_F(PortInfoTest, DescribesWhatEachNumberOpens) {
    SetComPortDevice(5, std::string("/dev/serial/by-id/") + kFtdiById);
    const std::string byId = std::string("/dev/serial/by-id/") + kFtdiById;
    const std::string ftdi = "FT232R USB UART, FTDI, S/N A1B2C3";
    struct Case {
        int port;
        std::string text;    // the full description
        std::string summary; // the one-line form
    };
    const Case cases[] = {
        {17, "/dev/ttyUSB0\n" + ftdi + "\n" + byId, "/dev/ttyUSB0 - " + ftdi},
        {5, byId + "\n" + ftdi + "\n/dev/ttyUSB0", byId + " - " + ftdi}, // by its stable name
        {33, "/dev/ttyACM0\nSensor Bridge, Acme", "/dev/ttyACM0 - Sensor Bridge, Acme"},
        {1, "/dev/ttyS0", "/dev/ttyS0"},
        {2, "/dev/ttyS1: not present", "/dev/ttyS1: not present"},      // a node, but no UART
        {18, "/dev/ttyUSB1: not present", "/dev/ttyUSB1: not present"}, // no node
        {49, "", ""},                                                   // maps to no device
        {0, "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ComPortDescription(c.port), c.text) << "port " << c.port;
        EXPECT_EQ(ComPortSummary(c.port), c.summary) << "port " << c.port;
    }

    ComPortInfo info;
    ASSERT_EQ(GetComPortInfo(5, &info), 0);
    EXPECT_TRUE(info.present);
    EXPECT_EQ(info.kernelDevice, "/dev/ttyUSB0");
    EXPECT_EQ(info.serial, "A1B2C3");
    EXPECT_EQ(GetComPortInfo(49, &info), COM_ERR_INVALID_PORT);
}

TEST_F(PortInfoTest, UnpluggingAndRepluggingShowsAtTheNextLook) {
    const fs::path node = root / "dev/ttyUSB0";
    fs::remove(node);
    EXPECT_EQ(ComPortDescription(17), "/dev/ttyUSB0: not present");
    WriteFile(node, "");
    EXPECT_EQ(ComPortDescription(17).rfind("/dev/ttyUSB0\nFT232R USB UART", 0), 0u);
}

} // namespace
