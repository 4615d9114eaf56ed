/*
 * Turns the command line into one run and an exit status. Parsing may end the program at once;
 * otherwise the first mode set in the options wins. A RegistryError or standard exception from a
 * mode gives status 3.
 */
#include <cstdlib>
#include <exception>

#include "apps/barrage/options.h"
#include "apps/barrage/session.h"
#include "platform/registry.h"

int main(int argc, char** argv) {
    using namespace barrage;
    Options options;
    if (auto code = parseOptions(argc, argv, options)) return *code;
    try {
        if (options.check) return runCheck(options);
        if (options.solve) return runSolve(options);
        if (options.preview) return runPreview(options);
        if (options.report) return runLevelReport(options);
        if (options.classes) return runClasses(options);
        if (!options.headless) {
            bool fellBack = false;
            int code = runWindowSession(options, fellBack);
            // With fellBack set the window's code is dropped and the headless run below decides
            // the status.
            if (!fellBack) return code;
        }
        return runHeadlessSession(options);
    } catch (const RegistryError& e) {
        printError(std::string("the game's classes cannot be registered: ") + e.what());
        return 3;
    } catch (const std::exception& e) {
        printError(std::string("unexpected failure: ") + e.what());
        return 3;
    }
}
