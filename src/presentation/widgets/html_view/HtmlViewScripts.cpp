/*
 * Builds the JavaScript sources that HtmlView runs after a page loads. layoutScript turns the
 * font-size table into CSS text and quotes it as a template literal. The page then adds it as a
 * style element, along with rules that hide scrolling. actionsScript opens one web channel per
 * page, queues clicks made before the channel is ready and wires each action button only once.
 */
#include "presentation/widgets/html_view/HtmlViewScripts.h"

namespace zt::HtmlViewScripts {

namespace {

// Backslashes are doubled before backticks are escaped, so the backslashes added for backticks are
// not doubled again. The result is wrapped in backticks as a template literal.
QString quotedForScript(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('`'), QLatin1String("\\`"));
    return QLatin1Char('`') + out + QLatin1Char('`');
}

}  // namespace

const std::vector<FontSizeRule>& fontSizes() {
    // Built once, on the first call. The headings and the plain-text rule get the margin settings;
    // button and the two class selectors get only the size.
    static const std::vector<FontSizeRule> table = {
        {QStringLiteral("h1"), QStringLiteral("18px"), true},
        {QStringLiteral("h2"), QStringLiteral("16px"), true},
        {QStringLiteral("h3"), QStringLiteral("14px"), true},
        {QStringLiteral("h4"), QStringLiteral("12px"), true},
        {QStringLiteral("h5"), QStringLiteral("11px"), true},
        {QStringLiteral("h6"), QStringLiteral("12px"), true},
        {QStringLiteral("p, span, div, a, li, td"), QStringLiteral("10px"), true},
        {QStringLiteral("button"), QStringLiteral("10px"), false},
        {QStringLiteral(".elementor-heading-title"), QStringLiteral("14px"), false},
        {QStringLiteral(".elementor-button-text"), QStringLiteral("10px"), false},
    };
    return table;
}

QString layoutScript() {
    QString sizes;
    for (const FontSizeRule& rule : fontSizes()) {
        // For example, the h1 rule gives: h1 { font-size: 18px !important; margin-top: 0;
        // margin-bottom: 5px; }
        sizes += rule.selector + QStringLiteral(" { font-size: ") + rule.size + QStringLiteral(" !important;");
        if (rule.textElement) sizes += QStringLiteral(" margin-top: 0; margin-bottom: 5px;");
        sizes += QStringLiteral(" }\n");
    }
    return QStringLiteral(R"JS((function () {
  var root = document.documentElement, body = document.body;
  root.style.overflow = 'hidden';
  root.style.height = '100%';
  if (body) {
    body.style.overflow = 'hidden';
    body.style.height = '100%';
  }
  var head = document.head || root;
  var layout = document.createElement('style');
  layout.textContent = 'html, body { overflow: hidden !important; margin: 0; padding: 0; height: 100%; }';
  head.appendChild(layout);
  var fonts = document.createElement('style');
  fonts.textContent = %1;
  head.appendChild(fonts);
})();)JS")
        .arg(quotedForScript(sizes));
}

QString actionsScript() {
    // The state object on window lets a second run on the same page reuse its channel and queue.
    // Clicks made before the channel connects are queued and sent once it does. A mark on each
    // button stops a second click listener from being added. A button with data-action open and
    // data-id 7 sends action open with the property id set to the text 7.
    return QStringLiteral(R"JS((function () {
  var state = window.__ztActions || (window.__ztActions = { host: null, pending: [] });
  function send(action, properties) {
    if (state.host) state.host.ctaClicked(action, properties);
    else state.pending.push([action, properties]);
  }
  if (!state.channel) {
    state.channel = new QWebChannel(qt.webChannelTransport, function (channel) {
      state.host = channel.objects.%1;
      state.pending.splice(0).forEach(function (call) { state.host.ctaClicked(call[0], call[1]); });
    });
  }
  document.querySelectorAll('button[data-action]').forEach(function (button) {
    if (button.__ztWired) return;
    button.__ztWired = true;
    button.addEventListener('click', function () {
      var properties = {};
      for (var i = 0; i < button.attributes.length; i++) {
        var attribute = button.attributes[i];
        if (attribute.name.indexOf('data-') === 0 && attribute.name !== 'data-action')
          properties[attribute.name.substring(5)] = String(attribute.value);
      }
      send(String(button.getAttribute('data-action')), properties);
    });
  });
})();)JS")
        .arg(QLatin1String(hostObjectName));
}

}  // namespace zt::HtmlViewScripts
