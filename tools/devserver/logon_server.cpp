#include "logon_server.h"

#include "net/client_messages.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/text.h"

namespace devserver {

LogOnServer::LogOnServer(platform::EventLoop& loop, const Log& log, AccountStore& accounts,
                         TransferDesk& desk, Options options, Limits limits)
    : ServerBase(loop, log, "log-on", limits),
      accounts_(accounts),
      desk_(desk),
      options_(std::move(options)) {}

LogOnServer::~LogOnServer() { Stop(); }

void LogOnServer::Ending(Connection& connection) {
  Client& c = static_cast<Client&>(connection);
  if (c.ticket && !c.sent_on) desk_.Cancel(c.ticket, NowMs());
  c.ticket = 0;
}

template <class T>
void LogOnServer::SendMessage(Client& c, const T& message) {
  const std::vector<uint8_t> record = net::WriteMessage(message);
  Send(c, FrameRecord(record, c.sequence++));
}

// The server never closes first after its last word: the client closes once it has read the
// transfer, the refusal of its version or the closing notice (a close right behind the data
// could make the client drop it unread); the idle limit ends whoever stays.
void LogOnServer::Opened(Connection& connection) {
  Client& c = static_cast<Client&>(connection);
  if (options_.refuse_version) {
    net::SVersionCheck refuse;
    refuse.refused = 1;
    SendMessage(c, refuse);
    Note(c, "version refused");
  } else if (!options_.closing_text.empty()) {
    net::SClosingNotice notice;
    notice.text = options_.closing_text;
    SendMessage(c, notice);
    Note(c, "closing notice sent");
  }
}

void LogOnServer::Received(Connection& connection, std::span<const uint8_t> bytes) {
  Client& c = static_cast<Client&>(connection);
  if (!c.messages.Put(bytes)) {
    End(c, "flooding: more than the receive buffer holds");
    return;
  }
  for (std::vector<uint8_t> m = c.messages.Next(NowMs()); !m.empty() && !c.ending;
       m = c.messages.Next(NowMs())) {
    if (m[0] == net::CLogOn::kCodes[0]) {
      HandleLogOn(c, m);
    } else if (m[0] == net::CQuit::kCodes[0]) {
      End(c, "the client quit");
    } else {
      Note(c, "refused message code " + std::to_string(m[0]) + " (" + std::to_string(m.size()) +
                  " bytes): the log-on server takes only log-on requests");
    }
  }
}

void LogOnServer::HandleLogOn(Client& c, std::span<const uint8_t> message) {
  const net::CLogOn request = net::ReadMessage<net::CLogOn>(message);
  const AccountStore::LogOn result =
      accounts_.CheckLogOn(request.account, request.password, options_.create_accounts);
  // The account name is the client's text: logged only in its printable form, and never the
  // password.
  Note(c, "log-on of \"" + Printable(request.account, 24) + "\": " + LogOnText(result));
  if (result == AccountStore::LogOn::kOk || result == AccountStore::LogOn::kCreated) {
    if (c.ticket) return;  // already on its way
    ++log_ons_;
    c.account = request.account;
    // The transfer goes out when the desk has no other one open for this address.
    Client* client = &c;
    c.ticket = desk_.Offer(c.socket->Address(), c.account, NowMs(), [this, client] {
      client->sent_on = true;
      net::SLogOnAccepted accepted;
      accepted.address = options_.game_address;
      accepted.port = static_cast<uint32_t>(options_.game_port);
      SendMessage(*client, accepted);
    });
    if (!c.sent_on) Note(c, "waits for an earlier log-on from " + c.socket->Address());
    return;
  }
  const char* text = "";
  switch (result) {
    case AccountStore::LogOn::kWrongPassword:
      text = "비밀번호가 틀립니다.";
      break;
    case AccountStore::LogOn::kNoAccount:
      text = "없는 아이디입니다.";
      break;
    case AccountStore::LogOn::kBadName:
      text = "아이디는 2자에서 12자까지 쓸 수 있습니다.";
      break;
    case AccountStore::LogOn::kBadPassword:
      text = "비밀번호는 4자에서 12자까지 쓸 수 있습니다.";
      break;
    default:
      text = "지금은 접속할 수 없습니다. 잠시 후에 다시 해 주세요.";
      break;
  }
  ++c.refused;
  net::SStatusText refusal;
  refusal.where = 1;
  refusal.text = platform::K(text);
  SendMessage(c, refusal);
}

std::string LogOnServer::Summary(const Connection& connection) const {
  const Client& c = static_cast<const Client&>(connection);
  return c.account.empty() ? std::to_string(c.refused) + " refused log-ons"
                           : "logged on as \"" + Printable(c.account, 24) + "\"";
}

}  // namespace devserver
