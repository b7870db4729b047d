/*
 * Turns a country code into a sprite: the code is checked and put in lower case, the sprite
 * library is asked, and a PNG is read on a miss. The new sprite is added under the path that was
 * asked for, so the next call finds it without reading the file.
 */
#include "leaderboard/flag_sprites.hpp"

#include <cctype>
#include <system_error>

#include "platform/core/failure.hpp"
#include "platform/render/png_image.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
std::filesystem::path& folder() {
  static std::filesystem::path f = "/usr/share/flags/countries/16x11";
  return f;
}
}  // namespace

void FlagSprites::SetFolder(const std::filesystem::path& f) { folder() = f; }

std::shared_ptr<const Sprite> FlagSprites::Get(const std::string& code) {
  if (code.empty() || code.size() > 16) return nullptr;
  std::string name;
  for (char c : code) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return nullptr;
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  const std::string path = "Flags/" + name;
  if (auto known = SpriteLibrary::get(path)) return known;
  const std::filesystem::path file = folder() / (name + ".png");
  std::error_code ec;
  // The error_code form reports a folder that cannot be read as a missing flag instead of
  // throwing.
  if (!std::filesystem::exists(file, ec)) return nullptr;
  RgbaImage png;
  try {
    png = readPng(file.string());
  } catch (const Failure&) {
    return nullptr;
  }
  auto texture = std::make_shared<UiTexture>();
  texture->width = png.width;
  texture->height = png.height;
  texture->pixels = std::move(png.pixels);
  auto sprite = std::make_shared<Sprite>();
  sprite->name = path;
  sprite->texture = std::move(texture);
  // Read through the sprite, because the local texture pointer is empty after the move above.
  sprite->size = {static_cast<float>(sprite->texture->width), static_cast<float>(sprite->texture->height)};
  SpriteLibrary::add(sprite);
  return sprite;
}

}  // namespace Kelvaro::Roadvex
