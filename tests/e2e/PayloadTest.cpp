// A setup.exe whose payload is damaged shows only the last-resort message, at no moment any
// other window, and exits with 1.
#include "Wizard.h"

#include <zlib.h>

namespace {

// The shipped payload with its first entry claiming more data than the archive holds.
std::string PayloadWithOverrunningEntry(const std::string& payload) {
    std::string archive(8 << 20, '\0');
    uLongf size = static_cast<uLongf>(archive.size());
    uncompress(reinterpret_cast<Bytef*>(archive.data()), &size,
               reinterpret_cast<const Bytef*>(payload.data()), static_cast<uLong>(payload.size()));
    archive.resize(size);
    size_t sizeField = 1 + static_cast<unsigned char>(archive[0]) + 8;
    const char huge[4] = {'\x00', '\xff', '\xff', '\x7f'};
    archive.replace(sizeField, 4, huge, 4);
    std::string packed(compressBound(static_cast<uLong>(archive.size())), '\0');
    uLongf packedSize = static_cast<uLongf>(packed.size());
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(archive.data()), static_cast<uLong>(archive.size()),
              Z_BEST_SPEED);
    packed.resize(packedSize);
    return packed;
}

TEST(DamagedPayload, EndsWithTheLastResortMessage) {
    std::string payload = ShippedPayload();
    ASSERT_GT(payload.size(), 1000u);
    const struct {
        const char* Name;
        std::string Payload;
        const char* Message;
    } cases[] = {
        {"setup-truncated", payload.substr(0, payload.size() / 2), "Exception EZlibTruncated"},
        {"setup-overrun", PayloadWithOverrunningEntry(payload), "Exception EPayloadTruncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string exe = SetupWithPayload(c.Name, c.Payload);
        ASSERT_FALSE(exe.empty());
        TProcess setup(exe, "", {}, TStartWait::Nothing);
        // The wizard's window is built while the payload is checked: it must never show.
        TWindowWatch watch(setup);
        HWND box = setup.WaitForWindow("Error");
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(Contains(StaticTexts(box), c.Message)) << StaticTexts(box).front();
        Click(FindChild(box, "Button", "OK"));
        EXPECT_EQ(setup.WaitForExit(), 1u);
        // The message box, with its caption or before it has one, and nothing else.
        for (const std::string& seen : watch.Wait())
            EXPECT_TRUE(seen == "\"Error\" (#32770)" || seen == "\"\" (#32770)") << seen;
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kProductKey)) << "nothing written";
    }
}

} // namespace
