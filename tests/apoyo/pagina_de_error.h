#pragma once

#include <QString>

// A server's error page as the service's PHP and Apache send it in place of an answer: markup, an
// entity and a picture reference that a message must show as written, then `lineas` lines of
// trace to make it long.
inline QString pagina_de_error(int lineas)
{
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><title>500 Internal Server Error</title></head><body>\n"
        "<h1>Internal Server Error</h1>\n<p>The server encountered an <b>internal</b> error "
        "&amp; could not complete your request.</p><img src=\"file:///etc/passwd\">\n");
    for (int i = 0; i < lineas; ++i)
        html += QStringLiteral("<p>#%1 /var/www/html/pontix/php/ingresar.php(42): "
                               "mysqli_connect(): Connection refused</p>\n")
                    .arg(i);
    return html
           + QStringLiteral("<hr><address>Apache/2.4.57 (Debian) Server at 127.0.0.1 Port "
                            "80</address>\n</body></html>");
}
