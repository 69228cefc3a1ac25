// SPDX-License-Identifier: GPL-3.0-or-later
#include "Failures.h"

#include <exception>
#include <new>
#include <string>

namespace zindel {

// Rethrows the exception being handled so that one list of handlers can sort it by type; with none
// in flight, the bare throw ends in std::terminate.
void ReportCurrentFailure(FailureReport& report, ReportListener& listener) {
    try {
        throw;
    } catch (const Exception& failure) {
        report.ReportFailure(failure, listener);
    } catch (const std::bad_alloc&) {
        report.ReportFailure(Exception("Zu wenig Arbeitsspeicher"), listener);
    } catch (const std::exception& failure) {
        // Exception derives from std::exception too, so this handler must follow the family's, or
        // its messages would gain the prefix.
        report.ReportFailure(Exception(std::string("Unerwarteter Fehler: ") + failure.what()),
                             listener);
    } catch (...) {
        report.ReportFailure(Exception("Unerwarteter Fehler"), listener);
    }
}

} // namespace zindel
