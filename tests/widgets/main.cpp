#include "platform/application.h"

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    ltkw::Application app(argc, argv, QStringLiteral("LTKW_LOG"));
    return RUN_ALL_TESTS();
}
