#include "Unit1.h"
#include "application.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    horavel::ui::InitApplication(app, QStringLiteral("1.0.0.0"),
                                 QStringLiteral("io.horavel.Screen"));

    TForm1 Form1;
    Form1.showMaximized();
    app.exec();
    return 0;
}
