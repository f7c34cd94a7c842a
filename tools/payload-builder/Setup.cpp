/*
 * Builds a finished setup from a stub program and a packed product. BuildSetup plans the payload,
 * reads and checks the stub, stamps its time and checks what signing needs, all before the output
 * file is opened. It then writes the stub with the payload streamed in as a "FILES" resource,
 * swaps in a signed copy when a certificate is given, and commits the output only at the end.
 * ReadStub needs the file's bytes and path so that its refusals can name the stub, and StampTime
 * needs the parsed image to find the time stamp.
 */
#include "Setup.h"

#include "Files.h"
#include "PeWriter.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {

constexpr char kStubName[] = "setup-stub.exe";
constexpr uint16_t kRcData = 10;
// The language the resource compiler gives the stub's resources (English, United States).
constexpr uint16_t kLanguage = 0x409;

fs::path DefaultStub() {
    std::error_code error;
    // Here /proc/self/exe names the running payload-builder. When reading the link fails, the path
    // is empty and stub becomes a bare "setup-stub.exe"; the error check refuses that case rather
    // than looking in the working directory.
    fs::path stub = fs::read_symlink("/proc/self/exe", error).parent_path() / kStubName;
    if (error || !fs::exists(stub))
        throw EStubRefused("No stub: \"" + stub.string() +
                           "\" is missing (the win32 build puts it beside payload-builder); "
                           "name one with --stub");
    return stub;
}

// The stub's image, or EStubRefused when it is no setup program or cannot carry a product.
TPeImage ReadStub(const fs::path& path, std::span<const uint8_t> bytes) {
    // This prefix is added to every refusal below. The refusal raised inside the try block is also
    // caught by the second handler, so the message reads "The stub "x" is not a setup program: it
    // has no wizard form".
    const std::string stub = "The stub \"" + path.string() + "\" ";
    try {
        TPeImage image = ReadPeImage(bytes);
        // Every setup program carries its wizard's form.
        bool hasForm = false;
        for (const TPeResource& r : image.Resources)
            hasForm |= r.Type == TPeResourceId{{}, kRcData} && r.Name.Name == u"TMAINDLGFORM";
        if (!hasForm)
            throw EStubRefused("is not a setup program: it has no wizard form");
        CheckRewritable(bytes, image);
        return image;
    } catch (const EPeFormat& e) {
        throw EStubRefused(stub + "is not a setup program: " + e.Message());
    } catch (const EStubRefused& e) {
        throw EStubRefused(stub + e.Message());
    }
}

// The time stamp of a reproducible build: SOURCE_DATE_EPOCH when set, otherwise the stub's own,
// which its build fixes.
void StampTime(std::vector<uint8_t>& stub, const TPeImage& image) {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    // An unset or empty variable keeps the stub's own stamp.
    if (!epoch || !*epoch)
        return;
    char* end;
    errno = 0;
    unsigned long long seconds = std::strtoull(epoch, &end, 10);
    // strtoull accepts leading spaces and a sign, and it wraps "-1" to a large value, so the first
    // character must be a digit. The *end test rejects trailing text, errno catches overflow, and
    // the field holds 32 bits. For example, "4294967296" and "+5" are both refused.
    if (*end || errno || !std::isdigit(static_cast<unsigned char>(*epoch)) || seconds > UINT32_MAX)
        throw Exception("ESourceDateEpoch",
                        "SOURCE_DATE_EPOCH \"" + std::string(epoch) +
                            "\" is not a time a Windows image can carry (seconds since 1970 up to "
                            "2106)");
    // The stamp is written little-endian: 0x12345678 becomes the bytes 78 56 34 12. at() throws
    // when the header offset lies past the end of the file.
    for (int i = 0; i < 4; ++i)
        stub.at(image.FileHeader + PeField::kTimeStamp + size_t(i)) = uint8_t(seconds >> 8 * i);
}

} // namespace

void BuildSetup(const TSetupOptions& options) {
    TPayloadPlan plan = PlanPayload(options.Pack);
    const fs::path stubPath = options.Stub.empty() ? DefaultStub() : options.Stub;
    std::vector<uint8_t> stub = ReadFileBytes(stubPath);
    const TPeImage image = ReadStub(stubPath, stub);
    StampTime(stub, image);
    const bool sign = !options.Signing.Pkcs12.empty();
    if (sign)
        CheckSigning(options.Signing);

    TOutputFile output(options.Output, 0755);
    // The payload carries no data of its own, because PackPayload streams it in through the sink.
    // Its language matches that of the stub's other resources.
    const TPeResource payload{{u"FILES", 0}, {u"FILES", 0}, kLanguage, 0, {}};
    WriteWithResource(
        stub, image, payload, [&](const TStreamSink& sink) { PackPayload(plan, sink); }, output);
    if (sign)
        output.Replace([&](const fs::path& written, const fs::path& replacement) {
            SignSetup(options.Signing, written, replacement);
        });
    output.Commit();
}
