#include <QTest>
class A : public QObject
{
    Q_OBJECT
};
QTEST_MAIN(A)
#include "tst_print_page.moc"
