#pragma once
// Whole logs at once, for tests: decodeLog and encodeLog run the memo's own decoder and encoder
// over a text in memory, with '\n' line breaks and UTF-8 on the test's side.

#include "core/logdecoder.h"
#include "core/logencoder.h"
#include "core/logencoding.h"
#include "core/logexaminer.h"
#include "core/logslice.h"
#include "core/utf8.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ltkw::test {

// A log's text: the bytes before its first zero byte.
inline std::string_view untilZeroByte(std::string_view bytes) {
    const void *zero = std::memchr(bytes.data(), 0, bytes.size());
    if (zero == nullptr)
        return bytes;
    return bytes.substr(0,
                        static_cast<std::size_t>(static_cast<const char *>(zero) - bytes.data()));
}

struct DecodedLog {
    std::string text; // UTF-8, lines separated by '\n'
    LogEncoding encoding = LogEncoding::Utf8;
};

struct EncodedLog {
    std::string bytes; // lines separated by CR LF
    LogEncoding encoding = LogEncoding::Utf8;
};

// Written out here rather than taken from the encoder, so that the tests do not read the
// decoder's output through the code they check it against.
inline void appendUtf8(std::string &out, char32_t cp) {
    const auto put = [&out](char32_t byte) { out.push_back(static_cast<char>(byte)); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | (cp >> 6));
        put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        put(0xE0 | (cp >> 12));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    } else {
        put(0xF0 | (cp >> 18));
        put(0x80 | ((cp >> 12) & 0x3F));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
}

// The text of `bytes` as the memo gets it, one line to a paragraph, slice by slice.
inline DecodedLog decodeLog(std::string_view bytes, std::size_t sliceBytes = kSliceBytes) {
    const std::string_view text = untilZeroByte(bytes);
    DecodedLog out;
    out.encoding = examineLog(text).encoding;
    out.text.reserve(text.size());
    LogDecoder decoder(out.encoding, 1);
    forEachSlice(text, sliceBytes, [&](std::string_view slice) {
        const std::u16string_view units = decoder.decode(slice);
        for (std::size_t i = 0; i < units.size(); ++i) {
            char32_t cp = units[i];
            if (isHighSurrogate(cp) && i + 1 < units.size())
                cp = fromSurrogates(cp, units[++i]);
            appendUtf8(out.text, cp);
        }
    });
    return out;
}

// `text` must be UTF-8; anything else is refused with std::invalid_argument rather than encoded
// into nothing.
inline EncodedLog encodeLog(std::string_view text, LogEncoding preferred) {
    std::u16string units;
    units.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Sequence c = utf8Sequence(text, i);
        if (c.length == 0)
            throw std::invalid_argument("encodeLog: the text is not UTF-8");
        if (c.value >= kFirstSupplementary) {
            units.push_back(highSurrogate(c.value));
            units.push_back(lowSurrogate(c.value));
        } else {
            units.push_back(static_cast<char16_t>(c.value));
        }
        i += c.length;
    }
    EncodedLog out;
    out.bytes.reserve(text.size() + text.size() / 32);
    const LogEncoder encoder(preferred, {});
    out.encoding = encoder.encode([&](const auto &piece) { piece(units); },
                                  [&](std::string_view piece) { out.bytes.append(piece); });
    return out;
}

} // namespace ltkw::test
