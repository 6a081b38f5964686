#pragma once
// The builder's removal pass: clears the built-ins and removes the custom properties whose
// field or row holds the marker "remove"; writes nothing else.
#include "explorer/builder/builderfields.h"
#include "explorer/builder/documentpass.h"

class PropertyRemoval : public DocumentPass {
public:
    PropertyRemoval(const BuilderFields &fields, const QList<BuilderRow> &rows, ProgressSink &progress,
                    Messages &messages);

    // "remove", trimmed, without regard to case.
    static bool isMarked(const QString &value);

protected:
    std::optional<QString> writeDocument(PropertyDocument &doc) override;
    QString runningText() const override;
    QString completeText() const override;

private:
    void clearBuiltIn(PropertyDocument &doc, const QString &name);
    BuilderFields m_fields;
    QList<BuilderRow> m_rows;
};
