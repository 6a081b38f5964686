#pragma once
// The builder's batch update: writes the step fields and the custom rows into every document.
#include "explorer/builder/builderfields.h"
#include "explorer/builder/documentpass.h"

class BatchUpdate : public DocumentPass {
public:
    BatchUpdate(const BuilderFields &fields, const QList<BuilderRow> &rows, ProgressSink &progress, Messages &messages);

protected:
    std::optional<QString> writeDocument(PropertyDocument &doc) override;
    QString runningText() const override;
    QString completeText() const override;

private:
    std::optional<QString> writeCustom(PropertyDocument &doc, const QString &name, const QString &value);
    void setBuiltIn(PropertyDocument &doc, const QString &name, const QString &value);
    BuilderFields m_fields;
    QList<BuilderRow> m_rows;
};
