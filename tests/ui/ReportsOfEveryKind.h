#pragma once

#include "control/search/PortReport.h"

// One port for each thing a probe can find, as a search on a crowded machine would keep them:
// a named port first, then the system's, with descriptions, a program holding a port and a run
// of built-in ports that do not answer.
inline PortReports reportsOfEveryKind()
{
    PortReports reports;
    auto add = [&reports](const char *port, const char *description, PortReport::Outcome outcome,
                          const char *detail) {
        PortReport report;
        report.port = QString::fromLatin1(port);
        report.description = QString::fromLatin1(description);
        report.outcome = outcome;
        report.detail = QString::fromLatin1(detail);
        reports.append(report);
    };
    add("/tmp/keltra", "", PortReport::NotFound, "");
    add("ttyACM0", "KELTRA USB Serial", PortReport::PermissionDenied, "Permission denied");
    add("ttyUSB0", "FT232R USB UART", PortReport::InUse, "minicom (process 4242)");
    for (const char *port :
         {"ttyS0", "ttyS1", "ttyS2", "ttyS3", "ttyS4", "ttyS5", "ttyS6", "ttyS7"})
        add(port, "", PortReport::NoAnswer, "");
    add("ttyACM1", "", PortReport::DamagedReply, "");
    add("ttyACM2", "", PortReport::Vanished, "");
    add("ttyUSB1", "", PortReport::CannotOpen, "Input/output error");
    add("ttyACM3", "KELTRA USB Serial", PortReport::Answered, "");
    return reports;
}
