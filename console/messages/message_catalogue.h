// A compiled message catalogue in the GNU .mo format, read in place: msgfmt makes
// it from po/<language>.po at build time and the build embeds its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace console {

class MessageCatalogue {
  public:
    // Bytes that are no well-formed catalogue give one that finds nothing.
    explicit MessageCatalogue(std::span<const unsigned char> bytes);

    // The translation of a non-empty `original`, when the catalogue has one.
    std::optional<std::string_view> find(std::string_view original) const;

    std::size_t size() const { return count_; }

  private:
    std::uint32_t word(std::size_t offset) const;
    // The string that entry `index` of the table at `table` names, when it lies
    // inside the bytes.
    std::optional<std::string_view> entry(std::size_t table, std::size_t index) const;

    std::span<const unsigned char> bytes_;
    bool big_endian_ = false;
    std::size_t count_ = 0;
    std::size_t originals_ = 0;
    std::size_t translations_ = 0;
};

// The bytes of po/en.po compiled by msgfmt, embedded by the build.
extern const unsigned char english_catalogue_bytes[];
extern const std::size_t english_catalogue_size;

// The English catalogue over those bytes.
const MessageCatalogue& english_catalogue();

}  // namespace console
