/*
 * Picks one job from the parsed options and returns its exit status: usage text, a formatting pass
 * over the data files, a scene check, or a game session stepped to its end. The jobs are tried in
 * that order and the first one asked for returns, so the rest never run. The scenes directory
 * override comes before the jobs that read dataPaths(), so that they work on the chosen directory.
 */
#include "app/app.h"

#include "app/session.h"
#include "engine/scene/loader.h"
#include "engine/scene/scene_format.h"

#include <iostream>

namespace gorvo {

int runGame(const Options& o, std::ostream& out, std::ostream& err,
            const std::function<void(Runtime&)>& setup) {
    if (o.help) {
        out << usage();
        return 0;
    }
    if (o.scenesDir) {
        DataPaths p = dataPaths();
        p.scenes = *o.scenesDir;
        setDataPaths(p);
    }
    if (o.formatScenes || o.checkFormat) {
        FormatResult r = formatDataFiles(dataPaths().scenes, dataPaths().assets, o.formatScenes);
        for (auto& b : r.broken) err << "gorvo: " << b << '\n';
        for (auto& c : r.changed)
            (o.formatScenes ? out : err) << (o.formatScenes ? "formatted " : "not formatted: ") << c << '\n';
        if (o.checkFormat && !r.changed.empty())
            err << "gorvo: run ./gorvo --format-scenes to format " << r.changed.size()
                << (r.changed.size() == 1 ? " file\n" : " files\n");
        // Unformatted files fail only a check: two of them and none broken give 1 when checking, 0
        // when formatting. A broken file gives 1 either way.
        return r.broken.empty() && (o.formatScenes || r.changed.empty()) ? 0 : 1;
    }
    if (o.checkScenes) {
        std::vector<LoadError> errors;
        int n = checkScenes(dataPaths(), errors);
        for (auto& e : errors) err << e.format() << '\n';
        if (n == 0)
            out << "gorvo: every scene and template is sound\n";
        else
            err << "gorvo: " << n << (n == 1 ? " problem" : " problems") << " in the scenes\n";
        return n == 0 ? 0 : 1;
    }

    int status = 0;
    std::unique_ptr<GameSession> session = GameSession::start(o, out, err, setup, status);
    // Without a session there is nothing to step or finish, so status is the exit code.
    if (!session) return status;
    while (session->step()) {
    }
    return session->finish();
}

int runApp(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options o;
    std::string error;
    if (!parseOptions(args, o, error)) {
        std::cerr << "gorvo: " << error << '\n';
        return 2;
    }
    return runGame(o, std::cout, std::cerr);
}

} // namespace gorvo
