#include "messages/message_catalogue.h"

namespace console {

namespace {

constexpr std::uint32_t magic = 0x950412de;
constexpr std::size_t header_size = 28;

}  // namespace

MessageCatalogue::MessageCatalogue(std::span<const unsigned char> bytes) : bytes_(bytes) {
    if (bytes_.size() < header_size)
        return;
    big_endian_ = false;
    if (word(0) != magic) {
        big_endian_ = true;
        if (word(0) != magic)
            return;
    }
    const std::size_t count = word(8);
    const std::size_t originals = word(12);
    const std::size_t translations = word(16);
    // Each table holds a length and an offset per string.
    const auto table_fits = [&](std::size_t table) {
        return table <= bytes_.size() && count <= (bytes_.size() - table) / 8;
    };
    if (!table_fits(originals) || !table_fits(translations))
        return;
    count_ = count;
    originals_ = originals;
    translations_ = translations;
}

std::uint32_t MessageCatalogue::word(std::size_t offset) const {
    const unsigned char* p = bytes_.data() + offset;
    if (big_endian_)
        return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
               p[3];
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

std::optional<std::string_view> MessageCatalogue::entry(std::size_t table,
                                                        std::size_t index) const {
    const std::size_t length = word(table + 8 * index);
    const std::size_t offset = word(table + 8 * index + 4);
    if (offset > bytes_.size() || length >= bytes_.size() - offset)
        return std::nullopt;  // the terminating NUL must be inside too
    return std::string_view(reinterpret_cast<const char*>(bytes_.data() + offset), length);
}

// msgfmt sorts the originals by their bytes, so a binary search finds one. The
// empty original is the catalogue's header, no text's translation.
std::optional<std::string_view> MessageCatalogue::find(std::string_view original) const {
    if (original.empty())
        return std::nullopt;
    std::size_t low = 0;
    std::size_t high = count_;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const std::optional<std::string_view> candidate = entry(originals_, middle);
        if (!candidate)
            return std::nullopt;
        const int order = candidate->compare(original);
        if (order == 0) {
            const std::optional<std::string_view> translation = entry(translations_, middle);
            if (!translation || translation->empty())
                return std::nullopt;
            return translation;
        }
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return std::nullopt;
}

const MessageCatalogue& english_catalogue() {
    static const MessageCatalogue catalogue({english_catalogue_bytes, english_catalogue_size});
    return catalogue;
}

}  // namespace console
