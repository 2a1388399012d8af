// The XML tables every holder test needs, made once before the tests run.
#include <gtest/gtest.h>

#include "xml/XML_Constants.h"

namespace {

class HoldersEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { XML_Constants::CreateTheXmlTables(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new HoldersEnvironment);

}  // namespace
