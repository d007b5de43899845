/*
 * Signs a package file with the minisign program and checks that verification succeeds only when
 * key, signature, package bytes and trusted comment belong together. The fixture makes a fresh key
 * pair and package for each of its tests, which send the signature text through parse_signature
 * and the bytes through hash_of, then hand both to verify_prehashed. The remaining tests need no
 * key and give literal text to the parsers and to the version check.
 */
#include "updates/minisign.hpp"

#include <gtest/gtest.h>

#include "update_fixture.hpp"

namespace updates {
namespace {

using namespace update_tests;

Blake2bHash hash_of(const std::string& bytes) {
  PackageHasher hasher;
  // In two pieces, as a download arrives.
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  // The first piece is the size halved and rounded down, so the fixture's 100003 bytes arrive as
  // 50001 and 50002.
  hasher.update({data, bytes.size() / 2});
  hasher.update({data + bytes.size() / 2, bytes.size() - bytes.size() / 2});
  return hasher.finish();
}

class Minisign : public ::testing::Test {
 protected:
  testing_support::TempFolder folder;
  // Must stay below folder: members are initialised in order, and the key files are written into
  // that folder.
  SigningKey key = SigningKey::generate(folder.path(), "release");
  fs::path package = folder.path() / "package.tar.gz";
  void SetUp() override { write_text(package, std::string(100000, 'p') + "end"); }
  MinisignPublicKey public_key() const { return *parse_public_key(key.public_base64()); }
};

TEST_F(Minisign, VerifiesAPackageSignedByTheKeyAndReturnsTheTrustedComment) {
  auto signature = parse_signature(key.sign(package, "timestamp:1\tfile:package.tar.gz\tversion:0.14.0"));
  ASSERT_TRUE(signature) << signature.error();
  auto comment = verify_prehashed(public_key(), *signature, hash_of(read_text(package)));
  ASSERT_TRUE(comment) << comment.error();
  EXPECT_EQ(*comment, "timestamp:1\tfile:package.tar.gz\tversion:0.14.0");
  EXPECT_TRUE(trusted_comment_names_version(*comment, "0.14.0"));
  // The key and the signature read as their files' text too.
  EXPECT_TRUE(parse_public_key(read_text(key.public_file)));
  EXPECT_TRUE(parse_signature(read_text(package.string() + ".minisig")));
}

TEST_F(Minisign, RefusesAnotherKeyATamperedPackageAndAnAlteredComment) {
  const std::string bytes = read_text(package);
  auto signature = *parse_signature(key.sign(package, "version:0.14.0"));

  SigningKey other = SigningKey::generate(folder.path(), "other");
  auto foreign = *parse_signature(other.sign(package, "version:0.14.0"));
  auto by_other_key = verify_prehashed(public_key(), foreign, hash_of(bytes));
  ASSERT_FALSE(by_other_key);
  EXPECT_NE(by_other_key.error().find("signed with another key"), std::string::npos) << by_other_key.error();

  std::string tampered = bytes;
  // Turns the 'p' at offset 500 into a 'q' and keeps the length, so only the hash can give the
  // change away.
  tampered[500] ^= 1;
  auto changed = verify_prehashed(public_key(), signature, hash_of(tampered));
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error(), "the signature does not match the package");

  auto relabelled = signature;
  // The package still matches its signature here, so the refusal has to come from the check that
  // covers the comment.
  relabelled.trusted_comment = "version:9.9.9";
  auto altered = verify_prehashed(public_key(), relabelled, hash_of(bytes));
  ASSERT_FALSE(altered);
  EXPECT_EQ(altered.error(), "the signature's trusted comment has been altered");

  // A key id that matches with a key that does not.
  auto forged = foreign;
  // With the id copied over, comparing ids no longer helps and the signature itself has to fail.
  forged.key_id = signature.key_id;
  EXPECT_FALSE(verify_prehashed(public_key(), forged, hash_of(bytes)));
}

TEST_F(Minisign, AcceptsOnlyPrehashedSignatures) {
  // The -l option makes minisign sign the file's own bytes instead of their hash. PackageHasher
  // yields only a hash, so such a signature is turned down on parsing.
  auto legacy = parse_signature(key.sign(package, "version:0.14.0", "-l"));
  ASSERT_FALSE(legacy);
  EXPECT_NE(legacy.error().find("not prehashed"), std::string::npos);
}

TEST(MinisignFormat, RefusesMalformedKeysAndSignatures) {
  for (const char* text : {"", "not base64 !", "untrusted comment: x\n", "untrusted comment: x\nRWQ=\n",
                           "dW50cnVzdGVkIGNvbW1lbnQ6IHgKUldRPQo="}) {
    EXPECT_FALSE(parse_public_key(text)) << text;
    EXPECT_FALSE(parse_signature(text)) << text;
  }
  // This text has all four lines of a signature file, so the refusal comes from what the lines
  // hold.
  EXPECT_FALSE(parse_signature("untrusted comment: x\nRUS=\ntrusted comment: y\nAAAA\n"));
}

TEST(MinisignTrustedComment, NamesAVersionOnlyAsAWholeField) {
  EXPECT_TRUE(trusted_comment_names_version("version:1.2.3", "1.2.3"));
  EXPECT_TRUE(trusted_comment_names_version("timestamp:5 file:a version:1.2.3", "1.2.3"));
  // Neither side may match as a mere prefix: 1.2 is not 1.2.3, and 1.2.3 is not 1.2.30.
  EXPECT_FALSE(trusted_comment_names_version("version:1.2.3", "1.2"));
  EXPECT_FALSE(trusted_comment_names_version("version:1.2.30", "1.2.3"));
  EXPECT_FALSE(trusted_comment_names_version("file:version:1.2.3", "1.2.3"));
  EXPECT_FALSE(trusted_comment_names_version("timestamp:5\tfile:orvelle-1.2.3.tar.gz", "1.2.3"));
  EXPECT_FALSE(trusted_comment_names_version("", "1.2.3"));
}

}  // namespace
}  // namespace updates
