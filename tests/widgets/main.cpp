#include "platform/application.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    // The windows are real but drawn off screen; and no test here may reach a real printer.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("CUPS_SERVER"))
        qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
    // Settings of the tests' own: none of the user's are read, and none are written; deleted
    // logs go into a trash of the run's own, not the user's.
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    // A home of the run's own too, which a test may take away.
    const QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    ltkw::Application app(argc, argv, QStringLiteral("LTKW_LOG"),
                          QStringLiteral("nl.letterkwast.Logboek"));
    return RUN_ALL_TESTS();
}
