// A Qt plug-in whose root object is not a plug-in container.
#include <QObject>
#include <QtPlugin>

class FixtureOther : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "Velmora.Fixture.Other/1.0")
};

#include "other.moc"
