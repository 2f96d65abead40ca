#include "Unit1.h"
#include "application.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    horavel::ui::InitApplication(app, QStringLiteral("2.0.0.1"), QStringLiteral("io.horavel.Desk"));

    TForm1 Form1;
    Form1.show();
    app.exec();
    return 0;
}
