// Figures of the location tree on a big mirror: building and sorting each
// mode, applying value updates and renames with the tree open, a quick-filter
// keystroke and the model's memory. Prints one line per figure.
//
//   tree_bench [objects=65535] [updates=100000] [renames=10000]
#include "core/hvt_soap_proxy.h"
#include "tests/tree/tree_fixture.h"
#include "tree/view_locations.h"
#include "viewkit/console_context.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>

#include <atomic>
#include <cstdio>
#include <random>

// Heap allocations are counted while a flag is up, to show what applying and
// showing one message costs in allocations (glibc builds without sanitizers).
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define HVT_COUNT_ALLOCATIONS 1
namespace {
// Relaxed ordering is enough here: the count is read only after the same thread lowers gCounting,
// and only the number of calls matters.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
} // namespace
extern "C" {
// These are glibc's internal allocator entry points. The replacements below forward to them, so
// counting adds no allocation of its own and cannot recurse into itself. free is left alone
// because only allocations are counted.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* malloc(size_t size)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
}
#endif

namespace {

// The i-th value of an update stream for a variable of the given type.
QVariant updateValue(THVTVarType type, int i, QStringView textPrefix)
{
    // For i = 7 the stream gives true, 7, 0.7 and, with prefix "v", "v7". Floats stay within 0.0
    // to 39.9 and integers within 0 to 99.
    switch (type) {
    case vtBoolean:
        return bool(i & 1);
    case vtInteger:
        return i % 100;
    case vtFloat:
        return double(i % 400) / 10.0;
    default:
        return textPrefix.toString() + QString::number(i);
    }
}

// The second field of /proc/self/statm is the resident page count, and multiplying by 4 gives KiB
// for 4 KiB pages. An unreadable file or a line with a single field yields 0.
long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

// A home-like tree: rooms with devices, variables, scripts, events, media
// and links, plus gateways and I/O instances.
TreeFixture bigFixture(int objects, std::vector<THVTID>& variables)
{
    TreeFixture f;
    // Fixed seeds here and in main make the tree and the update streams the same on every run, so
    // figures compare across runs.
    std::mt19937 rng(7);
    // Ids run consecutively from 1, and the loops stop once id reaches objects; with the default
    // of 65535 the ids end at 65534.
    int id = 1;
    auto next = [&] { return id++; };
    const int ioCount = 8;
    std::vector<int> gateways;
    for (int i = 0; i < ioCount && id < objects; ++i) {
        const int io = next();
        f.instance(io, 0, "Port " + std::to_string(i), mtIO, 0, 102, "Serial Port");
        const int gw = next();
        f.instance(gw, 0, "Gateway " + std::to_string(i), mtSplitter, io, 102, "Gateway");
        gateways.push_back(gw);
    }
    // Each room holds up to 20 devices of 10 variables each. Devices 0, 5, 10 and 15 add a script
    // with a trigger, devices 0 and 10 add a link, and devices 5 and 15 add an image.
    while (id < objects) {
        const int room = next();
        f.category(room, 0, "Room " + std::to_string(room));
        for (int d = 0; d < 20 && id < objects; ++d) {
            const int device = next();
            f.instance(device, room, "Device " + std::to_string(device), mtDevice,
                       gateways[size_t(rng() % gateways.size())], 102, "Demo Light");
            for (int v = 0; v < 10 && id < objects; ++v) {
                const int var = next();
                switch (v % 4) {
                case 0:
                    f.variable(var, device, "State " + std::to_string(v), vtBoolean, bool(rng() & 1),
                               1700000000);
                    break;
                case 1:
                    f.variable(var, device, "Level " + std::to_string(v), vtInteger, int(rng() % 100),
                               1700000000);
                    break;
                case 2:
                    f.variable(var, device, "Temperature " + std::to_string(v), vtFloat, (rng() % 400) / 10.0,
                               1700000000);
                    break;
                default:
                    f.variable(var, device, "Text " + std::to_string(v), vtString, "value", 1700000000);
                }
                variables.push_back(THVTID(var));
            }
            if (id < objects && d % 5 == 0) {
                const int script = next();
                f.script(script, room, "Script " + std::to_string(script),
                         std::to_string(script) + ".hvt.php");
                // The trigger watches variables.back(), the last variable of the device just made.
                if (id < objects)
                    f.triggerEvent(next(), script, "Trigger", evtOnChange, variables.back());
            }
            if (id < objects && d % 10 == 0)
                f.link(next(), room, "Link", device);
            if (id < objects && d % 10 == 5)
                f.media(next(), room, "Picture", mtImage, "p.png");
        }
    }
    return f;
}

void figure(const char* what, double value, const char* unit)
{
    // Fixed-width columns line the figures up. The flush makes each line appear as soon as it is
    // measured, also when output goes to a pipe.
    std::printf("%-52s %12.3f %s\n", what, value, unit);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication exists, so the benchmark runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int objects = argc > 1 ? std::atoi(argv[1]) : 65535;
    const int updates = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int renames = argc > 3 ? std::atoi(argv[3]) : 10000;

    std::vector<THVTID> variables;
    const TreeFixture fixture = bigFixture(objects, variables);
    const std::string text = fixture.text();
    THVTSOAPProxy proxy;
    proxy.LoadSnapshotText(text.data(), text.size());
    SetHVTProxy(&proxy);
    std::printf("objects in mirror: %zu, variables: %zu\n", proxy.GetObjectList().size(), variables.size());

    QElapsedTimer t;
    {
        TLocationModel model(&proxy);
        const long before = residentKiB();
        // names[mode] assumes tvLogical, tvPhysical and tvList have the values 0, 1 and 2. Each
        // build is timed alone, sorting included.
        for (TTreeView mode : {tvLogical, tvPhysical, tvList}) {
            t.start();
            model.build(mode);
            const char* names[] = {"build + sort, logical (ms)", "build + sort, physical (ms)",
                                   "build + sort, list (ms)"};
            figure(names[mode], t.nsecsElapsed() / 1e6, "ms");
        }
        // Rebuilt in logical mode so the memory walk below measures the logical tree, not the list
        // left by the loop.
        model.build(tvLogical);
        (void)before;
        // Nodes (with the allocator's 16 bytes each), children arrays and the
        // id index.
        size_t bytes = sizeof(TLocationModel) + 65536 * sizeof(void*);
        // bytes counts 65536 pointer slots for the id index whatever the object count. Each node
        // then adds its size, 16 bytes of assumed allocator overhead, and its children array's
        // capacity rather than its size. The walk is depth-first with an explicit stack, so a deep
        // tree cannot exhaust the call stack.
        std::vector<const TLocationNode*> stack{model.rootNode()};
        while (!stack.empty()) {
            const TLocationNode* n = stack.back();
            stack.pop_back();
            bytes += sizeof(TLocationNode) + 16 + n->children.capacity() * sizeof(void*);
            for (const auto& c : n->children)
                stack.push_back(c.get());
        }
        figure("model memory, logical tree (MiB)", bytes / 1048576.0, "MiB");
        figure("model memory per node (bytes)", double(bytes) / model.nodeCount(), "bytes");
        figure("nodes", model.nodeCount(), "");
    }

    // The tree open as a user has it: a shown view, root expanded.
    TfrmViewLocations view;
    view.resize(1000, 700);
    view.show();
    QApplication::processEvents();
    // From here on every change the mirror reports also reaches the open view.
    proxy.OnSnapshotChanges = [&](const THVTMessage& m) { view.MessageSink(m); };
    // Expand a few rooms so that updated rows are on screen as well.
    for (int i = 0; i < 5; ++i)
        if (TLocationNode* root = view.model()->nodeOf(0); root && i < int(root->children.size()))
            view.tree()->expand(view.model()->indexOf(root->children[size_t(i)].get()));
    QApplication::processEvents();

    std::mt19937 rng(3);
    // The mirror alone, for comparison: nobody listens meanwhile.
    {
        // The view's callback is moved out and the structure is unregistered as a listener, so
        // only the mirror's own work is timed; both are restored at the end of the block, listener
        // first. Integer variables get i % 100; all others get an empty value with the changed
        // flag false.
        auto sink = std::move(proxy.OnSnapshotChanges);
        proxy.OnSnapshotChanges = nullptr;
        proxy.RemoveChangeListener(&view.model()->structure());
        std::mt19937 r(5);
        t.start();
        for (int i = 0; i < updates; ++i) {
            const THVTID var = variables[size_t(r() % variables.size())];
            if (proxy.GetVariable(var)->VariableValue.ValueType == vtInteger)
                proxy.MessageSink(THVTMessage(var, VM_UPDATE, {i % 100, true, 0, 1700000000 + i}));
            else
                proxy.MessageSink(THVTMessage(var, VM_UPDATE, {QVariant(), false, 0, 1700000000 + i}));
        }
        figure("VM_UPDATE per message, mirror only (us)", t.nsecsElapsed() / 1e3 / std::max(updates, 1),
               "us");
        proxy.AddChangeListener(&view.model()->structure());
        proxy.OnSnapshotChanges = std::move(sink);
    }
    // Queued events are processed every 1000 messages so repaints run as they would between
    // bursts. They are processed once more after the loop so the total includes the last repaint.
    t.start();
    for (int i = 0; i < updates; ++i) {
        const THVTID var = variables[size_t(rng() % variables.size())];
        const QVariant value = updateValue(proxy.GetVariable(var)->VariableValue.ValueType, i, u"v");
        proxy.MessageSink(THVTMessage(var, VM_UPDATE, {value, true, value, 1700000000 + i}));
        if (i % 1000 == 999)
            QApplication::processEvents();
    }
    QApplication::processEvents();
    const double updateMs = t.nsecsElapsed() / 1e6;
    figure("VM_UPDATE x N with the tree open (ms total)", updateMs, "ms");
    figure("VM_UPDATE per message (us)", updateMs * 1000.0 / std::max(updates, 1), "us");

    t.start();
    for (int i = 0; i < renames; ++i) {
        const THVTID var = variables[size_t(rng() % variables.size())];
        // Names are "Renamed N" with N drawn at random below 100000, so a name can repeat; only
        // variables are renamed.
        proxy.MessageSink(
            THVTMessage(var, OM_CHANGENAME, {QStringLiteral("Renamed %1").arg(rng() % 100000)}));
        if (i % 500 == 499)
            QApplication::processEvents();
    }
    QApplication::processEvents();
    const double renameMs = t.nsecsElapsed() / 1e6;
    figure("OM_CHANGENAME x N with the tree open (ms total)", renameMs, "ms");
    figure("OM_CHANGENAME per message (us)", renameMs * 1000.0 / std::max(renames, 1), "us");

    // Quick filter: one keystroke after another, as typed.
    const QString typed = QStringLiteral("tempe");
    // Each prefix of "tempe" is one keystroke, from "t" through "tempe". processEvents inside the
    // timing makes the refilter's repaint count.
    for (int i = 1; i <= typed.size(); ++i) {
        t.start();
        view.quickFilterEdit()->setText(typed.left(i));
        QApplication::processEvents();
        figure(qPrintable(QStringLiteral("quick-filter keystroke \"%1\" (ms)").arg(typed.left(i))),
               t.nsecsElapsed() / 1e6, "ms");
    }
    t.start();
    view.quickFilterEdit()->clear();
    QApplication::processEvents();
    figure("quick-filter cleared (ms)", t.nsecsElapsed() / 1e6, "ms");

    // The list mode sorted by value: updates move rows among 65k siblings.
    view.SetTreeView(tvList);
    view.model()->setSortOrder(TLocationModel::colValue, Qt::AscendingOrder);
    view.model()->sortAll();
    QApplication::processEvents();
    // At most 10000 iterations run, and only integer variables send, so their sort key changes;
    // skipped iterations still divide the figure. Since 3 of every 10 variables are integers (v =
    // 1, 5, 9), about 30% of iterations send a message.
    const int listUpdates = std::min(updates, 10000);
    t.start();
    for (int i = 0; i < listUpdates; ++i) {
        const THVTID var = variables[size_t(rng() % variables.size())];
        if (proxy.GetVariable(var)->VariableValue.ValueType != vtInteger)
            continue;
        proxy.MessageSink(THVTMessage(var, VM_UPDATE, {int(rng() % 100), true, 0, 1700000000 + i}));
        if (i % 1000 == 999)
            QApplication::processEvents();
    }
    QApplication::processEvents();
    figure("VM_UPDATE in list mode sorted by value (us/msg)",
           t.nsecsElapsed() / 1e3 / std::max(listUpdates, 1), "us");
#ifdef HVT_COUNT_ALLOCATIONS
    // Allocations of a value update with the logical tree open (last, so
    // that the figures above stay comparable). The messages are made first:
    // the reader makes them, not the mirror or the tree. Painting is left out
    // as well (it runs once per burst).
    view.SetTreeView(tvLogical);
    QApplication::processEvents();
    {
        std::mt19937 r(11);
        std::vector<THVTMessage> burst;
        const int count = std::min(updates, 10000);
        burst.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            const THVTID var = variables[size_t(r() % variables.size())];
            const QVariant value = updateValue(proxy.GetVariable(var)->VariableValue.ValueType, i, u"w");
            burst.emplace_back(var, VM_UPDATE, QVariantList{value, true, value, 1800000000 + i});
        }
        // The counter is reset right before the flag goes up and read after it goes down, so
        // building the burst and printing the figure are not counted.
        gAllocations = 0;
        gCounting = true;
        for (const THVTMessage& m : burst)
            proxy.MessageSink(m);
        gCounting = false;
        figure("VM_UPDATE heap allocations per message, tree open", double(gAllocations) / std::max(count, 1),
               "");
        QApplication::processEvents();
    }
#endif
    // The callback captures the view by reference. It is cleared, and the global proxy unset,
    // before the locals are destroyed, view first.
    proxy.OnSnapshotChanges = nullptr;
    SetHVTProxy(nullptr);
    return 0;
}
