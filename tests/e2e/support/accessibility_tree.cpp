/*
 * Reads another process's AT-SPI tree over D-Bus and flattens it into a list that tests can
 * search. startBus() has to open the named connection first, because bus() looks it up by name for
 * the later calls. attach() then finds the process's unique bus name, snapshot() walks the objects
 * from the root through collect(), and text() asks a single object for its content. A snapshot is
 * a plain copy whose parent links are list indices, so searching it makes no D-Bus calls and it
 * does not follow later changes in the program.
 */
#include "accessibility_tree.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>

namespace {

const QString kBusName = QStringLiteral("orvalis-accessibility");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
constexpr int kCallTimeoutMs = 5000;
// AT-SPI state bits (AtspiStateType).
constexpr int kStateChecked = 4;
constexpr int kStateEnabled = 8;
constexpr int kStateFocused = 12;
constexpr int kStateSelected = 23;
constexpr int kStateShowing = 25;
constexpr int kStateVisible = 30;

// Looks up the connection that startBus() registered under this name. Before that the result is
// not connected, which is what startBus() tests for.
QDBusConnection bus()
{
    return QDBusConnection(kBusName);
}

QDBusMessage methodCall(const QString& service, const QString& path, const QString& interface, const QString& method,
                        const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return message;
}

// An error reply, a time-out or a reply without arguments becomes an invalid QVariant, which the
// callers turn into an empty string, rectangle or list instead of failing.
QVariant firstArgument(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst();
}

// The reply is an array of (service, object path) structures. Both fields must be read to stay in
// step with the structure, but the service is dropped: collect() asks for children under the
// attached process's service.
QList<QString> childPaths(const QVariant& value)
{
    QList<QString> paths;
    if (!value.canConvert<QDBusArgument>())
        return paths;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString service;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> service >> path;
        argument.endStructure();
        paths << path.path();
    }
    argument.endArray();
    return paths;
}

QRect extentsOf(const QVariant& value)
{
    if (!value.canConvert<QDBusArgument>())
        return {};
    const QDBusArgument argument = value.value<QDBusArgument>();
    int x = 0, y = 0, width = 0, height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return QRect(x, y, width, height);
}

// The words may arrive still marshalled or as a finished list. An invalid value gives an empty
// list, so hasState() then answers false for whichever state is asked.
QList<uint> stateWords(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>()) {
        QList<uint> words;
        value.value<QDBusArgument>() >> words;
        return words;
    }
    return value.value<QList<uint>>();
}

// The bits are spread over 32-bit words: state 25 is bit 25 of word 0, and a state 33 would be bit
// 1 of word 1. A word that the reply lacks counts as unset.
bool hasState(const QList<uint>& words, int state)
{
    const int word = state / 32;
    return word < words.size() && (words[word] & (1u << (state % 32))) != 0;
}

}  // namespace

// The result points into `nodes`, so it is valid only while this snapshot lives and its list is
// unchanged. Keep the snapshot in a variable before reading through the pointer.
const AccessibleNode* AccessibilitySnapshot::find(const Match& match) const
{
    for (const AccessibleNode& node : nodes) {
        if (node.showing && match(node))
            return &node;
    }
    return nullptr;
}

const AccessibleNode* AccessibilitySnapshot::named(const QString& name, const QString& role) const
{
    return find([&](const AccessibleNode& node) { return node.name == name && (role.isEmpty() || node.role == role); });
}

QList<const AccessibleNode*> AccessibilitySnapshot::all(const Match& match, const AccessibleNode* ancestor) const
{
    QList<const AccessibleNode*> found;
    for (const AccessibleNode& node : nodes) {
        if (node.showing && match(node) && (!ancestor || isBelow(node, *ancestor)))
            found << &node;
    }
    return found;
}

// Climbs the parent indices until -1. The ancestor is recognised by its address, so it must be an
// element of this snapshot's own list; a copy of a node never matches. A node is not below itself.
bool AccessibilitySnapshot::isBelow(const AccessibleNode& node, const AccessibleNode& ancestor) const
{
    for (int index = node.parent; index >= 0; index = nodes[index].parent) {
        if (&nodes[index] == &ancestor)
            return true;
    }
    return false;
}

QString AccessibilitySnapshot::dump() const
{
    QString text;
    for (const AccessibleNode& node : nodes) {
        int depth = 0;
        // Counts the steps up to the root: a node whose parent is 1, where node 1 has parent 0 and
        // node 0 has parent -1, gets depth 2 and four spaces.
        for (int index = node.parent; index >= 0; index = nodes[index].parent)
            ++depth;
        // The four texts go into one arg() call, so a "%1" inside an object's name is printed as
        // it is and not replaced.
        text += QString(depth * 2, QLatin1Char(' '))
                + QStringLiteral("[%1] \"%2\"%3%4\n")
                      .arg(node.role, node.name, node.showing ? QString() : QStringLiteral(" (hidden)"),
                           node.focused ? QStringLiteral(" (focused)") : QString());
    }
    return text;
}

// Calling this again once connected returns at once. `error` must not be null, as it is written
// without a check on failure.
bool AccessibilityTree::startBus(QString* error)
{
    if (bus().isConnected())
        return true;
    // The address comes from the session bus, so DBUS_SESSION_BUS_ADDRESS must already name the
    // intended desktop's bus. The longer time-out leaves room for the service to be started by
    // this request.
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(methodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                                           QDBus::Block, 15000);
    const QString address = firstArgument(reply).toString();
    if (address.isEmpty()) {
        *error = QStringLiteral("the accessibility bus did not start (is the package at-spi2-core installed?): ")
                 + reply.errorMessage();
        return false;
    }
    if (!QDBusConnection::connectToBus(address, kBusName).isConnected()) {
        *error = QStringLiteral("cannot connect to the accessibility bus at ") + address;
        return false;
    }
    return true;
}

AccessibilityTree::AccessibilityTree(qint64 processId) : _processId(processId)
{}

// Meant to be called repeatedly until it returns true, since a program joins the bus some time
// after its start. The name found is kept, and later calls do no more searching.
bool AccessibilityTree::attach()
{
    if (!_service.isEmpty())
        return true;
    QDBusConnectionInterface* names = bus().interface();
    if (!names)
        return false;
    const QStringList services = names->registeredServiceNames().value();
    for (const QString& service : services) {
        // Unique names start with a colon, for example ":1.5". Well-known names are skipped
        // because they are aliases of a connection that is listed under its unique name too.
        if (service.startsWith(QLatin1Char(':')) && names->servicePid(service).value() == _processId) {
            _service = service;
            return true;
        }
    }
    return false;
}

// Gives an empty snapshot until attach() has succeeded.
AccessibilitySnapshot AccessibilityTree::snapshot() const
{
    AccessibilitySnapshot snapshot;
    if (!_service.isEmpty())
        collect(kRootPath, -1, snapshot);
    return snapshot;
}

// Appends the object and then its subtree to `into`, which gives the depth-first order. `parent`
// is the list index of the object's parent, or -1 for the root.
void AccessibilityTree::collect(const QString& path, int parent, AccessibilitySnapshot& into) const
{
    // The four questions about one object go out together.
    QDBusConnection connection = bus();
    QDBusPendingCall name =
        connection.asyncCall(methodCall(_service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {kAccessible, QStringLiteral("Name")}),
                             kCallTimeoutMs);
    QDBusPendingCall role =
        connection.asyncCall(methodCall(_service, path, kAccessible, QStringLiteral("GetRoleName")), kCallTimeoutMs);
    QDBusPendingCall state =
        connection.asyncCall(methodCall(_service, path, kAccessible, QStringLiteral("GetState")), kCallTimeoutMs);
    QDBusPendingCall extents =
        connection.asyncCall(methodCall(_service, path, QStringLiteral("org.a11y.atspi.Component"),
                                        QStringLiteral("GetExtents"), {QVariant::fromValue(uint(0))}),
                             kCallTimeoutMs);
    QDBusPendingCall children =
        connection.asyncCall(methodCall(_service, path, kAccessible, QStringLiteral("GetChildren")), kCallTimeoutMs);
    // Waiting starts after the last call is sent, so an object costs about one round trip and not
    // one for each question.
    for (QDBusPendingCall* call : {&name, &role, &state, &extents, &children})
        call->waitForFinished();
    // The role decides whether the object still exists. Other failed replies do not drop it: they
    // leave an empty name, a null rectangle, no states or no children.
    if (role.isError())
        return;  // the object went away while the tree was read

    AccessibleNode node;
    node.path = path;
    // Properties.Get wraps the value in a D-Bus variant, which has to be unpacked before the
    // string can be read.
    node.name = firstArgument(name.reply()).value<QDBusVariant>().variant().toString();
    node.role = firstArgument(role.reply()).toString();
    node.extents = extentsOf(firstArgument(extents.reply()));
    const QList<uint> words = stateWords(firstArgument(state.reply()));
    node.showing = hasState(words, kStateShowing) && hasState(words, kStateVisible);
    node.enabled = hasState(words, kStateEnabled);
    node.checked = hasState(words, kStateChecked);
    node.selected = hasState(words, kStateSelected);
    node.focused = hasState(words, kStateFocused);
    node.parent = parent;
    // The application object reports no states; it counts as shown.
    if (parent < 0)
        node.showing = true;
    into.nodes << node;
    // A hidden object stays in the list, but its descendants are not asked for, which also spares
    // their calls.
    if (!node.showing)
        return;
    // Taken before the recursion, which appends further nodes. An index stays right when the
    // growing list moves its elements; a pointer would not.
    const int index = static_cast<int>(into.nodes.size()) - 1;
    for (const QString& child : childPaths(firstArgument(children.reply())))
        collect(child, index, into);
}

// The range 0 to -1 asks for the whole text. A failed call gives an empty string, the same as an
// empty field.
QString AccessibilityTree::text(const AccessibleNode& node) const
{
    const QDBusMessage reply = bus().call(
        methodCall(_service, node.path, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), {0, -1}),
        QDBus::Block, kCallTimeoutMs);
    return firstArgument(reply).toString();
}
