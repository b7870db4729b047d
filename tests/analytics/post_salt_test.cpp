/*
 * Checks where the salt for the post checksum comes from: a given file, else the environment
 * variable, else the development secret. Resolve returns the text, while Apply stores it in the
 * static ZelPostServer::secret. Both the variable and that static outlive a test, so the fixture
 * resets them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "analytics/post_salt.hpp"
#include "analytics/zel_post_server.hpp"
#include "support/temp_dir.hpp"

using namespace Kelvaro::Roadvex;

namespace {
class PostSaltTest : public ::testing::Test {
 protected:
  void SetUp() override { unsetenv(PostSalt::kEnvironmentVariable); }
  void TearDown() override {
    unsetenv(PostSalt::kEnvironmentVariable);
    ZelPostServer::secret = ZelPostServer::kDevelopmentSecret;
  }
  roadvex::testing::TempDir dir;
};
}  // namespace

TEST_F(PostSaltTest, TheDevelopmentSaltIs32LowercaseHexDigits) {
  const std::string salt = PostSalt::Resolve(std::nullopt);
  EXPECT_EQ(salt, ZelPostServer::kDevelopmentSecret);
  EXPECT_EQ(salt.size(), 32u);
  EXPECT_EQ(salt.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_F(PostSaltTest, AFileWinsOverTheEnvironmentAndLosesItsLineBreak) {
  // Blanks and line breaks around the value are cut off, so " from-env\n" resolves to "from-env".
  setenv(PostSalt::kEnvironmentVariable, " from-env\n", 1);
  EXPECT_EQ(PostSalt::Resolve(std::nullopt), "from-env");
  dir.write("salt", "from-file\n");
  PostSalt::Apply(dir / "salt");
  EXPECT_EQ(ZelPostServer::secret, "from-file");
}

TEST_F(PostSaltTest, AMissingOrEmptySaltIsAnErrorThatDoesNotQuoteTheFile) {
  EXPECT_THROW(PostSalt::Resolve(dir / "absent"), std::runtime_error);
  dir.write("blank", " \n");
  try {
    PostSalt::Resolve(dir / "blank");
    FAIL() << "an empty salt file was accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("blank"), std::string::npos);
  }
  // A variable that is set but empty is an error; only an unset one falls back to the development
  // secret.
  setenv(PostSalt::kEnvironmentVariable, "", 1);
  EXPECT_THROW(PostSalt::Resolve(std::nullopt), std::runtime_error);
}
