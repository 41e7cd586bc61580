// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The program run as a command: given arguments, environment and standard
// input, with what it wrote and how it ended; a program that does not start,
// crashes or takes longer than a minute is killed and has exit code -1.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline Run runCommand(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, const QByteArray& input,
                      const QString& outputFile = QString())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(program, arguments);
    Run result;
    if (!process.waitForStarted())
        return result;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}
