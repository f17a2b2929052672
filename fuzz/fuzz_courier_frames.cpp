#include "FuzzSetup.h"

#include "courier/protocol/CourierMessage.h"
#include "courier/protocol/FrameCodec.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// The courier's frame decoder and message decoding over any byte stream, fed in pieces of varying size
// (the first byte chooses the piece size): no crash, and no frame larger than the limit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    setUpFuzzing();
    if (size == 0)
        return 0;
    const qsizetype piece = 1 + data[0] % 64;
    const QByteArray stream =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    FrameDecoder decoder;
    for (qsizetype start = 0; start < stream.size(); start += piece) {
        decoder.append(stream.mid(start, piece));
        while (true) {
            QByteArray payload;
            const FrameDecoder::Status status = decoder.next(&payload);
            if (status == FrameDecoder::Status::Malformed)
                return 0;
            if (status == FrameDecoder::Status::NeedMoreData)
                break;
            if (payload.size() > FrameCodec::MaxPayloadSize)
                abort();
            int fileCount = 0;
            QString error;
            const std::optional<CourierMessage> message = CourierMessage::decode(payload, &fileCount, &error);
            if (!message && error.isEmpty())
                abort();
        }
    }
    return 0;
}
